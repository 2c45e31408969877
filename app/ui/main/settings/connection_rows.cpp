/*
 * Builds the card's rows, which pass what the user asks for to the controller's parts and show
 * what those parts then hold. A row does not keep the value itself: its `keepFresh` callback reads
 * the settings or the connection again and rewrites the switch, subtitle and note. The autostart
 * row does the same with the registry. The callbacks hold the controller's parts by reference, so
 * these must outlive the rows.
 */
#include "app/ui/main/settings/connection_rows.h"

#include "app/base/log.h"
#include "app/core/autostart.h"
#include "app/ui/kit/kit.h"
#include "app/ui/main/lan/lan_port_dialog.h"

namespace kivo::ui {
namespace {

/// A row whose switch, and a tap anywhere on it, ask for the other value.
class SwitchRow : public SettingsRow {
public:
    // The switch is made here and handed to the private constructor, which needs it twice: inside
    // the options for the base class and as `switch_`. It starts off, and the owner sets the real
    // value.
    SwitchRow(Options options, Toggle::OnChanged onChanged)
        : SwitchRow(std::move(options), compactSwitch(false, std::move(onChanged)))
    {}

    void setValue(bool on) { switch_->setValue(on); }

    void setAvailable(bool available)
    {
        setActive(available);
        switch_->setEnabled(available);
    }

private:
    SwitchRow(Options options, Switch* toggle) : SettingsRow(around(std::move(options), toggle)), switch_(toggle)
    {
        toggle->setFocusPolicy(Qt::NoFocus);  // The row takes the keyboard for both.
    }

    // Static, because it runs before the base class is constructed.
    static Options around(Options options, Switch* toggle)
    {
        options.trailing = toggle;
        // A tap on the row goes through the switch, so both ways of changing the value end in the
        // same `onChanged`.
        options.onTap = [toggle] { toggle->click(); };
        return options;
    }

    Switch* switch_;
};

QString modeHelpText()
{
    return i18n::tr("Весь трафик (TUN)") + ": " +
           i18n::tr("Все программы и браузеры на компьютере. Работает через службу KivoVPN, которую ставит установщик; "
                    "если службы нет, потребуются права администратора") +
           "\n\n" + i18n::tr("Системный прокси") + ": " +
           i18n::tr("Только программы, которые учитывают системный прокси Windows. Браузер будет работать, но Telegram "
                    "и многие другие программы — нет. Для этого режима не нужны права администратора");
}

QWidget* modeRow(Context context, Connection& connection)
{
    auto* choice = new SegmentedChoice<VpnMode>({{VpnMode::tun, "Весь трафик"_tr}, {VpnMode::proxy, "Прокси"_tr}},
                                                context.settings.mode,
                                                [&connection](VpnMode mode) { connection.setVpnMode(mode); });
    auto* line = new SettingsRow({.icon = Icon::altRoute,
                                  .title = "Режим"_tr,
                                  .helpText = modeHelpText,
                                  .trailing = choice,
                                  .wideTrailing = true});
    keepFresh(line, [=, &connection] {
        const VpnMode mode = context.settings.mode;
        // Any status but disconnected counts as busy. The choice and the subtitle then already
        // show the new mode, while the note says that it waits for the next connection.
        const bool idle = connection.effectiveStatus() == VpnStatus::disconnected;
        choice->setValue(mode);
        line->setSubtitle(mode == VpnMode::tun ? "Все программы через VPN"_tr : "Через системный прокси"_tr);
        line->setNote(idle ? Text() : "Режим сменится при следующем подключении"_tr);
    }).onChanged(context.state);
    return named(line, "vpn mode");
}

/// Shows what the registry holds, whatever was asked of it.
class AutostartSwitch : public SwitchRow {
public:
    // The lambda takes `this` before `platform_` is set, which is fine as long as the base class
    // only stores it: `change` reads the platform when the user acts, after construction.
    explicit AutostartSwitch(Context context)
        : SwitchRow({.icon = Icon::powerSettingsNew,
                     .title = "Запускать вместе с Windows"_tr,
                     .subtitle = "Стартует свёрнутым в трей"_tr},
                    [this](bool on) { change(on); }),
          platform_(context.platform)
    {
        setObjectName("autostart");
        keepFresh(this, [this] { refresh(); }).on(context.state, &AppState::autostartChanged);
    }

private:
    void change(bool on)
    {
        // An error from an earlier attempt must not stay beside the result of this one.
        setNote({});
        try {
            setAutostart(platform_, on);
        } catch (const RegistryError& error) {
            const char* text =
                on ? "Не удалось включить автозапуск: {error}" : "Не удалось выключить автозапуск: {error}";
            // The note is a function, so it is translated when it is read. It keeps a copy of the
            // reason, as the exception is gone by then, while `text` points to a literal, which
            // stays valid.
            setNote([text, reason = error.text()] { return i18n::trArgs(text, {{"error", reason}}); }, color::kError);
        }
        // Runs after a failure too: if the write was refused, the switch returns to the state that
        // the registry still has.
        refresh();
    }

    void refresh()
    {
        try {
            setValue(readAutostart(platform_));
            unreadable_ = false;
        } catch (const RegistryError& error) {
            // Logs only the first of several failed reads in a row: fail, fail, success, fail
            // gives two lines. The switch keeps its last known value meanwhile.
            if (!std::exchange(unreadable_, true))
                logLine("autostart: state unknown: " + error.text());
        }
    }

    Platform platform_;
    bool unreadable_ = false;
};

QWidget* lanSharingRow(Context context, LanSharing& sharing, const Connection& connection)
{
    auto* line = new SwitchRow(
        {.icon = Icon::wifiTethering,
         .title = "Раздавать VPN в локальной сети"_tr,
         .subtitle = "Для приставки, телевизора, VR-шлема"_tr,
         .helpText = "Устройства вашей сети, на которые KivoVPN не поставить (игровая приставка, телевизор, VR-шлем), "
                     "смогут выходить в интернет через этот VPN: в настройках их Wi‑Fi указывают прокси — адрес и порт "
                     "появятся на главном экране. Подключиться можно только из своей сети, место в подписке такие "
                     "устройства не занимают"_tr,
         .titleTwoLines = true},
        [&sharing](bool on) { sharing.setLanSharing(on); });
    keepFresh(line, [=, &sharing, &connection] {
        // The note needs both a live connection and a port that differs from the applied one.
        // Turning sharing on and off again within one connection removes it, if the wanted port is
        // then the applied one again.
        const bool waits =
            connection.status() == VpnStatus::connected && sharing.wantedLanPort() != sharing.appliedLanPort();
        line->setValue(context.settings.lanShare);
        line->setNote(waits ? "Сменится при следующем подключении"_tr : Text());
    }).onChanged(context.state);
    return named(line, "lan share");
}

QWidget* lanPortRow(Context context, LanSharing& sharing)
{
    auto* line =
        new SettingsRow({.icon = Icon::tag,
                         .title = "Порт раздачи"_tr,
                         .trailing = icon(Icon::chevronRight, 22, color::kMuted),
                         .onTap = [context, &sharing] { showLanPortDialog(sharing, context.settings.lanPort); }});
    keepFresh(line, [=] {
        // The port row is there only while sharing is on, so the switch above makes it come and
        // go.
        setShown(line, context.settings.lanShare);
        line->setSubtitle(QString::number(context.settings.lanPort));
    }).onChanged(context.state);
    return named(line, "lan port");
}

QWidget* killSwitchRow(Context context, Connection& connection)
{
    // A function rather than a fixed text, because the explanation depends on whether the kill
    // switch can work at the moment it is asked for.
    const Text help = [&connection] {
        return i18n::tr(
            connection.killSwitchEffective()
                ? "Если VPN оборвался, переподключается или меняет сервер, интернет на это время отключается: "
                  "ничего не уйдёт в сеть в обход VPN. Локальная сеть остаётся доступной"
                : "Доступен в режиме «Весь трафик» установленной версии");
    };
    auto* line = new SwitchRow({.icon = Icon::shield, .title = "Kill switch", .helpText = help},
                               [&connection](bool on) { connection.setKillSwitch(on); });
    keepFresh(line, [=, &connection] {
        const bool effective = connection.killSwitchEffective();
        line->setAvailable(effective);
        // A saved "on" shows as off while the kill switch cannot take effect. The setting itself
        // is not touched, so the switch comes back on once the mode allows it.
        line->setValue(effective && context.settings.killSwitch);
        line->setSubtitle(effective ? "Без VPN интернет закрыт"_tr : "Только в режиме «Весь трафик»"_tr);
    }).onChanged(context.state);
    return line;
}

QWidget* graphRow(Context context, SpeedSampler& speed)
{
    auto* line = new SwitchRow({.icon = Icon::showChart,
                                .title = "Показывать график"_tr,
                                .subtitle = "Скорость на главном экране"_tr,
                                .helpText = "Скорость скачивания и отдачи; период и частота обновления — в меню по "
                                            "правой кнопке мыши на графике"_tr},
                               [&speed](bool on) { speed.setShowGraph(on); });
    keepFresh(line, [=] { line->setValue(context.settings.showGraph); }).onChanged(context.state);
    return line;
}

}  // namespace

// The order here is the order on screen; the port row belongs right below the sharing switch that
// shows and hides it.
QWidget* connectionCard(AppController& controller)
{
    const Context context = controller.context;
    return rowsCard({modeRow(context, controller.connection), new AutostartSwitch(context),
                     lanSharingRow(context, controller.lanSharing, controller.connection),
                     lanPortRow(context, controller.lanSharing), killSwitchRow(context, controller.connection),
                     graphRow(context, controller.speed)});
}

}  // namespace kivo::ui
