/*
 * Shows the state of the LAN sharing: its addresses, connected and blocked devices, and hints on
 * what is missing. follow is the centre: it runs on each change of state and after each read,
 * starts a read if the status is stale, and shows what is known. refreshLanStatus reads the status
 * and sets a timer that makes it stale again, so reads repeat while the sharing is active. When it
 * stops, the status is dropped and the card hides.
 */
#include "app/ui/main/lan/lan_sharing_card.h"

#include "app/base/log.h"
#include "app/platform/system_tools.h"
#include "app/ui/kit/kit.h"
#include "app/ui/main/lan/lan_how_to.h"
#include "app/ui/main/lan/lan_rows.h"

#include <QApplication>
#include <QClipboard>

namespace kivo::ui {
namespace {

// Counted from the end of one read to the start of the next, so slow reads do not pile up.
constexpr Duration kReadPeriod = 10s;

Text kindCaption(LanKind kind)
{
    return kind == LanKind::wifi ? "Wi‑Fi" : kind == LanKind::hotspot ? "точка доступа"_tr : "кабель"_tr;
}

QString lanPeerSeenText(const LanDevice& device)
{
    const QString since = i18n::trArgs("с {time}", {{"time", localDateTime(device.firstSeen).toString(u"HH:mm")}});
    // Whole minutes: a device first seen at 14:05 and last seen 3 min 40 s ago gives "с 14:05 ·
    // был 3 мин назад". Under a minute only the first part is shown.
    const auto minutes = (now() - device.lastSeen) / 1min;
    return minutes > 0 ? since + " · " + i18n::trArgs("был {n} мин назад", {{"n", minutes}}) : since;
}

QWidget* link(Text label, Icon icon, Action action)
{
    return aligned(textButton(std::move(label), std::move(action), icon)->compact(), Align::start);
}

}  // namespace

LanSharingCard::LanSharingCard(Context context, LanSharing& sharing) : Box(6), context_(context), sharing_(sharing)
{
    const TextStyle warningStyle = type::kSmall.in(color::kWarning);
    named(this, "lan share card")->pad(14, 12, 14, 8)->on(surface::kBlock);

    clients_ = named(label({}, type::kCaption), "lan clients");
    add(row(10, {icon(Icon::wifiTethering, 20, color::kAccent),
                 expanded(column(0, {label("Раздача VPN в сети"_tr, type::kBody.bold()), clients_}))}));
    warning_ = add(named(label({}, warningStyle), "lan error"));
    noAddress_ = add(
        label("Подключитесь к Wi‑Fi или включите точку доступа: устройства подключаются к раздаче через свою сеть."_tr,
              type::kCaption));
    addresses_ = add(column(6));
    const auto onChip = [this](bool blocked) {
        // `blocked` tells which list the chip is in, and the request asks for the opposite.
        return [this, blocked](const QString& address) { spawn(sharing_.setLanDeviceBlocked(address, !blocked)); };
    };
    const auto heading = [](Text text) { return label(std::move(text), type::kLabel); };
    peersHeading_ = heading("Подключённые устройства"_tr);
    peers_ = new LanDeviceList(false, onChip(false));
    blockedHeading_ = heading("Запрещены"_tr);
    blocked_ = new LanDeviceList(true, onChip(true));
    add(column(6, {padded({0, 4, 0, 0}, peersHeading_), peers_, padded({0, 4, 0, 0}, blockedHeading_), blocked_}));
    publicNetwork_ = add(
        named(column(2, {label("Сделайте сеть частной, иначе другие устройства не подключатся."_tr, warningStyle),
                         link("Открыть настройки сети"_tr, Icon::settingsEthernet, [this] { openNetworkSettings(); })}),
              "lan public network"));
    add(named(link("Как настроить на другом устройстве"_tr, Icon::helpOutline,
                   [this] {
                       // Read at the moment of the tap. The card is visible only while status_ is
                       // set, so it can be dereferenced; the first address stands for all.
                       const auto& listed = status_->addresses;
                       showLanShareHowTo(listed.isEmpty() ? std::nullopt : std::optional(listed.first().address),
                                         status_->port);
                   }),
              "lan help"));

    // Kept so that the timer can ask for a refresh without a change in the app's state.
    refresher_ = &keepFresh(this, [this] { follow(); }).onChanged(context.state);
}

void LanSharingCard::follow()
{
    if (!sharing_.active()) {
        status_.reset();
        // Makes the next activation read at once instead of waiting for the timer.
        statusStale_ = true;
    } else if (!reading_ && statusStale_) {
        // reading_ keeps a notice that comes during a read from starting a second one.
        spawn(refreshLanStatus(), "lan: status failed: ");
    }
    // Hidden until the first read succeeds. During later reads the previous status stays in view.
    setShown(this, status_.has_value());
    if (status_)
        showStatus(*status_);
}

Task<> LanSharingCard::refreshLanStatus()
{
    reading_ = true;
    std::exception_ptr failure;
    try {
        // Throws Abandoned if the card is destroyed during the wait. From then on no member may be
        // touched, so that case leaves at once.
        status_ = co_await whileAlive(this, sharing_.lanStatus());
    } catch (const Abandoned&) {
        throw;  // The card is gone.
    } catch (...) {
        // Only kept for now: if it left from here, reading_ would stay true and no further read
        // would ever start.
        failure = std::current_exception();  // A fault of ours, which must not stop the card for good.
    }
    // Both flags change before follow runs, or it would start another read straight away. If the
    // sharing was stopped during the wait, follow also drops the status that has just arrived.
    reading_ = false;
    statusStale_ = false;
    follow();
    nextRead_.startOnce(kReadPeriod, [this] {
        statusStale_ = true;
        refresher_->request();
    });
    // Rethrown only when the next read is already scheduled, so a failure is reported and the card
    // still tries again.
    if (failure)
        std::rethrow_exception(failure);
}

void LanSharingCard::showStatus(const LanStatus& status)
{
    // A count of 0 is shown as a number; only an unknown count leaves the line empty.
    clients_->setText(status.deviceCount ? i18n::trArgs("Подключено устройств: {n}", {{"n", *status.deviceCount}})
                                         : QString());
    warning_->setText(status.warning.value_or(QString()));
    // A warning takes precedence over the hint to join a network.
    setShown(noAddress_, status.addresses.isEmpty() && !status.warning);
    setShown(publicNetwork_, status.publicNetwork);
    showAddresses(status);
    showDevices(status);
}

void LanSharingCard::showAddresses(const LanStatus& status)
{
    // The rows are rebuilt only for other addresses or another port. A routine read thus leaves
    // them alone, along with a "copied" mark on one of them.
    if (const std::pair shown(status.addresses, status.port); std::exchange(shownAddresses_, shown) == shown)
        return;
    addresses_->clear();
    for (const auto& [address, kind] : status.addresses) {
        const QString endpoint = address + ':' + QString::number(status.port);
        const auto onCopy = [this, endpoint] { copy(endpoint); };
        // The row shows spaces around the colon, but its object name is the exact endpoint, by
        // which markCopied finds it.
        addresses_->add(
            named(new LanAddressRow(QString(endpoint).replace(":", " : "), kindCaption(kind), onCopy), endpoint));
    }
}

void LanSharingCard::showDevices(const LanStatus& status)
{
    const QStringList& blocked = context_.settings.lanBlocked;
    // The card follows every notice of the app, and the set is made again only for another list.
    if (!status.devices.isEmpty() && !blocked.isSharedWith(closedFrom_)) {
        // Holding this copy makes isSharedWith dependable: the two lists share their data until
        // the setting is changed or replaced. The check costs the same for any length, but says
        // nothing about equal contents.
        closedFrom_ = blocked;
        closed_ = QSet(blocked.cbegin(), blocked.cend());
    }
    QStringList admitted;
    QHash<QString, QString> captions;
    for (const auto& device : status.devices) {
        // A device that is connected but blocked appears only in the lower list.
        if (!closed_.contains(device.ip)) {
            admitted.append(device.ip);
            captions.insert(device.ip, lanPeerSeenText(device));
        }
    }
    // Each heading goes with its list, so no heading stands over nothing.
    for (auto [heading, list, shown] : {std::tuple(peersHeading_, peers_, !admitted.isEmpty()),
                                        std::tuple(blockedHeading_, blocked_, !blocked.isEmpty())}) {
        setShown(heading, shown);
        setShown(list, shown);
    }
    peers_->setDevices(admitted, captions);
    // Comes from the settings and not from the status, so a blocked device can be allowed again
    // even when it is not connected.
    blocked_->setDevices(blocked);
}

void LanSharingCard::copy(const QString& endpoint)
{
    QApplication::clipboard()->setText(endpoint);
    markCopied(endpoint);
    // The empty name matches no row, as each is named by its endpoint, so all chips go back to the
    // copy label.
    copiedTimer_.startOnce(2s, [this] { markCopied({}); });
}

void LanSharingCard::markCopied(const QString& endpoint)
{
    // At most one row is marked, as the others are reset in the same pass. The cast relies on
    // addresses_ having only LanAddressRow children.
    for (QWidget* line : addresses_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        static_cast<LanAddressRow*>(line)->setCopied(line->objectName() == endpoint);
}

void LanSharingCard::openNetworkSettings() const
{
    const Platform platform = context_.platform;
    // Starts Explorer by its full path in the Windows folder, so the search path plays no part,
    // and lets it open the settings page. A failure ends up with spawn, under the given prefix.
    spawn(platform.processes.startDetached(
              {windowsFolder(platform.system) + R"(\explorer.exe)", {"ms-settings:network-status"}}),
          "lan: cannot open network settings: ");
}

}  // namespace kivo::ui
