/*
 * Shows the account's devices in a sheet and gives back whether one was removed there.
 * `DevicesPage` owns the flow, and changes of the flow or the app state, as well as a tick each
 * minute, lead to its `refresh`. Closing takes a detour: the close action asks the flow to leave,
 * and the sheet finishes when the flow reports `closed`, with the result that it carries.
 */
#include "app/ui/account/devices/devices_page.h"

#include "app/ui/account/devices/device_list_view.h"
#include "app/ui/account/invites/invites_dialog.h"
#include "app/ui/account/tv/tv_sign_in_dialog.h"
#include "app/ui/kit/kit.h"

namespace kivo::ui {
namespace {

/// Counts down the seconds for which the list is too fresh to be fetched again.
QWidget* refreshButton(DevicesFlow& flow, const Devices& devices, const AppState& state)
{
    // With no such time set, nothing is left to wait for and the time does not hold the button
    // back.
    const auto timeLeft = [&devices] { return devices.devicesFreshUntil().value_or(now()) - now(); };
    auto* seconds = named(label({}, type::kCaption), "refresh devices left");
    auto* button = named(iconButton(Icon::refresh, {}, [&flow] { flow.refreshDevicesIfStale(); }), "refresh devices");
    const auto refresh = [=, &flow] {
        // Rounded up, so that 200 ms left still reads "1" and the button stays disabled until the
        // time has really run out.
        const qint64 left = std::chrono::ceil<std::chrono::seconds>(timeLeft()).count();
        seconds->setText(left > 0 ? QString::number(left) : QString());
        button->setEnabled(left <= 0 && !flow.refreshing() && !flow.busy());
        const QString tooltip =
            left > 0 ? i18n::trArgs("Обновить можно через {n} с", {{"n", left}}) : i18n::tr("Обновить список");
        setTooltip(button, tooltip);
        setTooltip(seconds, left > 0 ? tooltip : QString());  // The bare number says what it counts.
    };

    auto* view = row(0, {seconds, button->sized(40, 20)});
    // The time until the shown number next changes: 2300 ms left give 2299 % 1000 + 1 = 300 ms.
    // Taking 1 ms off and adding it back makes a full 2000 ms give 1000 rather than 0. Nothing is
    // given once the time is over.
    keepFresh(view, refresh).onChanged(state).on(flow, &PageFlow::changed).paced([=] {
        return timeLeft() > 0ms ? std::optional((timeLeft() - 1ms) % 1s + 1ms) : std::nullopt;
    });
    return view;
}

/// Finishes with whether a device was removed.
class DevicesPage : public SheetFrame {
public:
    DevicesPage(AppController& controller, bool limitBlocked);

private:
    QWidget* makeAddButtons(AppController& controller);
    Task<> reloadAfter(Task<> dialog);
    void refresh();

    // Must stay declared before `list_`, which is constructed with a reference to it.
    DevicesFlow flow_;
    DeviceListView* list_;
    Label* loadError_ = label({}, type::kBody.in(color::kError))->centered();
    Stack* body_ = nullptr;
};

DevicesPage::DevicesPage(AppController& controller, bool limitBlocked)
    : SheetFrame("Устройства"_tr, 760),
      flow_(controller.devices),
      list_(new DeviceListView(flow_, controller.devices, controller.desktop, limitBlocked))
{
    auto* retry = textButton("Повторить"_tr, [this] { flow_.reloadDevices(true); });
    auto* failure = centered(column(8, {loadError_, aligned(retry, Align::center)}))->pad(24);
    // The order of these three must match the enum in `refresh`.
    body_ = new Stack({list_, centered(new Spinner), failure});
    setBody(column(0, {expanded(body_), makeAddButtons(controller)}));
    setActions({refreshButton(flow_, controller.devices, controller.state)});

    setCloseAction([this] { flow_.leaveDevicesPage(); });
    QObject::connect(&flow_, &DevicesFlow::closed, this, [this](bool removedAny) { finish(removedAny); });
    keepFresh(this, [this] { refresh(); }).onChanged(controller.state).on(flow_, &PageFlow::changed).every(1min);
}

QWidget* DevicesPage::makeAddButtons(AppController& controller)
{
    const auto invite = [this, &controller] { spawn(reloadAfter(showInvitesDialog(controller))); };
    const auto pairTv = [this, &controller] { spawn(reloadAfter(showTvSignInDialog(controller))); };
    return row(8, {expanded(named(outlinedButton("Код или QR"_tr, invite, Icon::qrCode), "devices invite")),
                   expanded(named(outlinedButton("Телевизор"_tr, pairTv, Icon::tv), "devices pair tv"))})
        ->pad(16, 10, 16, 16);
}

Task<> DevicesPage::reloadAfter(Task<> dialog)
{
    // The dialog gives no result, so the list is loaded again whatever was done in it.
    co_await whileAlive(this, std::move(dialog));
    flow_.reloadDevices(true);
}

void DevicesPage::refresh()
{
    enum { list, loading, failed };
    // The sheet can't be closed while the flow is busy.
    setClosable(!flow_.busy());
    loadError_->setText(flow_.error());
    // A list already there wins over an error, so a later failure does not take it off the page.
    // The failure view appears only when there is an error and no list.
    body_->setCurrent(flow_.listedDevices() ? list : flow_.error().isEmpty() ? loading : failed);
    list_->refresh();
}

}  // namespace

Task<bool> askYesNo(AppController& controller, bool limitBlocked)
{
    // Only an explicit `true` counts as a removal.
    co_return co_await showDialog(new DevicesPage(controller, limitBlocked)) == true;
}

Task<> confirmAndRefreshSubscription(AppController& controller)
{
    Subscription& subscription = controller.servers.subscription;
    // The limit is read before the page opens. The refresh is started without being awaited, so
    // this task ends without waiting for its outcome.
    if (co_await askYesNo(controller, subscription.atDeviceLimit()))
        spawn(subscription.refreshSubscription({.force = true}));
}

}  // namespace kivo::ui
