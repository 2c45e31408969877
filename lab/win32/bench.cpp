// The figures that can only be had inside the process. Copied into the program folder, it runs the real controller and
// main frame on the stored subscription, and prints a "name value" line for each sample. Its arguments are the
// addresses of the lab's servers, of which it makes its own lists.

#include "app/base/system_clock.h"
#include "app/controller/route_check.h"
#include "app/controller/startup.h"
#include "app/core/settings_document.h"
#include "app/corecfg/core_refusals.h"
#include "app/corecfg/route_check.h"
#include "app/corecfg/template_rules.h"
#include "app/model/server_link.h"
#include "app/platform/win32/win32_platform.h"
#include "app/platform/win32/win32_service_pipe.h"
#include "app/servers/subscription_answer.h"
#include "app/servers/subscription_requests.h"
#include "app/ui/account/devices/device_card.h"
#include "app/ui/account/devices/devices_page.h"
#include "app/ui/kit/kit.h"
#include "app/ui/main/servers/server_tile.h"
#include "app/ui/main/shell/main_frame.h"
#include "app/ui/main/shell/tray_icon.h"
#include "app/ui/main/split/program_picker.h"
#include "app/ui/main/split/split_tunneling_page.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace kivo {
namespace {

constexpr int kRuns = 5;

void report(const char* name, qint64 nanoseconds)
{
    std::printf("%s %.3f\n", name, double(nanoseconds) / 1e6);
    std::fflush(stdout);
}

/// Says on standard error what is measured now, so that a run that never ends shows where it stopped.
void stage(const char* name)
{
    std::fprintf(stderr, "stage: %s\n", name);
    std::fflush(stderr);
}

/// Asks a window every millisecond from another thread, as the answer probe of the lab's tests does, and keeps the
/// longest wait for its thread to answer. That thread takes a sent message at its next look at the queue, so the wait
/// is how long it was held.
class AnswerProbe {
public:
    explicit AnswerProbe(HWND window)
        : thread_([this, window](const std::stop_token& stop) {
              while (!stop.stop_requested()) {
                  QElapsedTimer waited;
                  waited.start();
                  DWORD_PTR answer = 0;
                  SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 10'000, &answer);
                  longest_ = std::max(longest_.load(), waited.nsecsElapsed());
                  Sleep(1);
              }
              ended_ = true;
          })
    {}

    AnswerProbe(const AnswerProbe&) = delete;
    AnswerProbe& operator=(const AnswerProbe&) = delete;
    ~AnswerProbe() { stop(); }

    /// Called on the window's thread, which answers the last question while it waits for the probe to end.
    qint64 stop()
    {
        if (!thread_.joinable())
            return longest_;
        thread_.request_stop();
        while (!ended_) {
            MSG message;
            PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            Sleep(1);
        }
        thread_.join();
        return longest_;
    }

private:
    std::atomic<qint64> longest_ = 0;
    std::atomic<bool> ended_ = false;
    std::jthread thread_;
};

/// Reports the longest wait for the window to answer while the work runs, and beside it ("_timer") the longest pause
/// of a timer that wants to fire every millisecond. Windows hands a thread its timer messages only when nothing else
/// waits, so the timer's pauses also count the time that it stood behind other work in the queue.
template <typename Start>
Task<> measureStall(const ui::Window& window, const char* name, Start start)
{
    qint64 longestPause = 0;
    QElapsedTimer sinceTick;
    const auto tick = [&] {
        longestPause = std::max(longestPause, sinceTick.nsecsElapsed());
        sinceTick.start();
    };
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.callOnTimeout(tick);
    ticker.start(1ms);
    sinceTick.start();
    AnswerProbe probe(HWND(window.winId()));
    co_await start();
    tick();
    report(name, probe.stop());
    report((QByteArray(name) + "_timer").constData(), longestPause);
}

/// Runs stages that must leave the settings as they found them: what one left, such as a long list, would weigh on
/// every stage after it. The devices page's stage once left its 10,000 devices known, and the picker's frames, measured
/// later, took 9.8 ms at the 95th percentile under Wine rather than 4.9.
template <typename Stages>
Task<> keepingSettings(const AppController& app, const char* what, Stages stages)
{
    // With the values that only a signed-in user's settings hold, as the devices page's stage signs in for a while.
    const auto document = [&app] {
        SettingsValues values = app.settings;
        values.cabinetRefresh = values.cabinetRefresh.value_or("bench");
        return settingsDocument(values);
    };
    const Json before = document();
    co_await stages();
    const Json after = document();
    QStringList changed;
    for (const auto& [key, value] : after.items()) {
        if (key != "usage" && (!before.contains(key) || before[key] != value))  // The traffic of their connects.
            changed.append(QString::fromStdString(key));
    }
    for (const auto& [key, value] : before.items()) {
        if (!after.contains(key))
            changed.append(QString::fromStdString(key));
    }
    if (!changed.isEmpty())
        throw Error(QString("the stages of %1 left settings changed: %2").arg(what, changed.join(", ")));
}

/// A thousand servers take minutes to ping one by one, so the work is measured while that may still go on.
Task<> untilMeasured(const Servers& servers)
{
    constexpr std::chrono::milliseconds kStep = 100ms, kPatience = 20s;
    for (auto waited = 0ms; waited < kPatience && (servers.latency.isPingingAll() || servers.health.checkPending());
         waited += kStep)
        co_await delay(kStep);
}

Task<RouteCheckResult> checkRoute(const AppController& app)
{
    return runRouteCheck({.server = app.servers.catalog.servers().first(),
                          .serviceRules = app.settings.subRules,
                          .coreFolder = app.folders.core()},
                         parseRouteCheckInput("nowhere.example").value(), {*IpAddress::parse(u"198.51.100.99")});
}

/// Scrolls the longest area within `root`.
void measureScrolling(const QWidget& root, const char* name = "frame")
{
    auto* area = std::ranges::max(root.findChildren<ui::ScrollArea*>(), {}, &ui::ScrollArea::maxOffset);
    for (int frame = 1; frame <= 400; ++frame) {
        QElapsedTimer timer;
        timer.start();
        area->scrollTo(frame * 40);
        QApplication::processEvents();
        report(name, timer.nsecsElapsed());
    }
    if (area->offset() < 400 * 40)
        throw Error(QString("the list of '%1' did not scroll").arg(name));
}

/// Carries a tile up and down across a screenful of the list, one move a frame, as the mouse would.
void measureDragging(const QWidget& window)
{
    const auto tiles = window.findChildren<ui::ServerTile*>();
    const auto tile = std::ranges::find_if(tiles, [](const ui::ServerTile* tile) {
        return tile->objectName().startsWith("server ") && !tile->visibleRegion().isEmpty();
    });
    if (tile == tiles.end())
        throw Error("no server tile is shown");

    QWidget* source = *tile;
    const QPoint start = source->mapToGlobal(source->rect().center());
    const auto send = [source](QEvent::Type type, QPoint at) {
        QMouseEvent event(type, source->mapFromGlobal(at), at, Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(source, &event);
    };
    send(QEvent::MouseButtonPress, start);
    for (int frame = 1; frame <= 400; ++frame) {
        QElapsedTimer timer;
        timer.start();
        send(QEvent::MouseMove, start + QPoint(0, 12 * (frame % 40 < 20 ? frame % 20 : 20 - frame % 20)));
        QApplication::processEvents();
        report("drag_frame", timer.nsecsElapsed());
    }
    if (!window.findChild<QWidget*>("lifted tile"))
        throw Error("the server tile was not dragged");
    QEvent away(QEvent::WindowDeactivate);  // Cancels the drag, so that the order stays as it was.
    QApplication::sendEvent(source, &away);
}

/// The lab's servers in turn, by address, each entry named apart: their pings need no lookup, and the servers answer.
QString subscriptionBody(int count)
{
    const QStringList addresses = QCoreApplication::arguments().mid(1);
    if (addresses.isEmpty())
        throw Error("no server addresses were given");
    QString body;
    for (int n = 0; n < count; ++n) {
        body += QString("vless://6b69766f-6c61-4000-8000-000000000001@%1:443?type=ws&security=tls&path=/t#"
                        "%F0%9F%87%A9%F0%9F%87%AA%20Server%20%2\n")
                    .arg(addresses.at(n % addresses.size()))
                    .arg(n);
    }
    return body.toUtf8().toBase64();
}

void measureApplying(Subscription& subscription, const char* name, int count)
{
    const QString body = subscriptionBody(count);
    for (int run = 0; run < kRuns; ++run) {
        subscription.forget();
        QElapsedTimer timer;
        timer.start();
        subscription.applySubscription({.servers = parseSubscriptionBody(body)});
        report(name, timer.nsecsElapsed());
    }
}

Task<> changeAndSettle(std::function<void()> change)
{
    change();
    co_await delay(300ms);  // For the window to show it.
}

/// Hiding, showing, choosing and moving one of the servers that the window shows.
Task<> measureListChanges(AppController& app, const ui::Window& window)
{
    ServerOrder& order = app.servers.order;
    for (int run = 0; run < kRuns; ++run) {
        const ServerEntry server = order.shownServers().at(run + 1);
        co_await measureStall(window, "list_hide_stall",
                              [&] { return changeAndSettle([&] { order.toggleHidden(server); }); });
        co_await measureStall(window, "list_show_stall",
                              [&] { return changeAndSettle([&] { order.toggleHidden(server); }); });
        co_await measureStall(window, "list_choose_stall",
                              [&] { return changeAndSettle([&] { app.servers.choice.selectServer(server); }); });
        co_await measureStall(window, "list_move_stall", [&] {
            return changeAndSettle([&] {
                QStringList shown;
                for (const qsizetype position : order.shownPositions())
                    shown.append(app.servers.catalog.serverKeyAt(position));
                shown.move(shown.size() - 1 - run, run);
                order.saveManualOrder(kMainGroup, shown);
            });
        });
    }
    app.servers.choice.selectServer(std::nullopt);
    order.resetManualOrder();
}

/// Judges a "regexp:" entry of a template's DNS domains: an alternation of host names, each with a group and a class.
void measureJudgingRegexp(const char* name, qsizetype size)
{
    QString value = "regexp:^(?:";
    for (int n = 0; value.size() < size; ++n)
        value += QString(R"((?i:[[:alnum:]]+\.)?s%1\.example|)").arg(n);
    value += "x)$";
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        normalizeRuleValue(value);
        report(name, timer.nsecsElapsed());
    }
}

/// A panel's template as they come: a REALITY server over XHTTP with a fragmenting hop, DNS and rules.
Json panelTemplate(int n)
{
    Json config = json::parse(R"({"remarks": "Server", "outbounds": [
        {"tag": "proxy", "protocol": "vless", "settings": {"vnext": [{"address": "s.kivo.test", "port": 443,
         "users": [{"id": "6b69766f-6c61-4000-8000-000000000001", "encryption": "none", "flow": ""}]}]},
         "streamSettings": {"network": "xhttp", "security": "reality", "xhttpSettings": {"path": "/x", "mode": "auto"},
          "realitySettings": {"serverName": "www.example.com", "fingerprint": "chrome", "shortId": "6ba85179e30d4fc2",
           "publicKey": "Z84J2IelR9ch3k8VtlVhhs5ycBUlXA7wHBWcBrjqnAw", "spiderX": "/"},
          "sockopt": {"dialerProxy": "frag", "tcpFastOpen": true, "mark": 255}}, "mux": {"enabled": false}},
        {"tag": "frag", "protocol": "freedom", "settings": {"domainStrategy": "UseIP",
         "fragment": {"packets": "tlshello", "length": "100-200", "interval": "10-20"}}},
        {"tag": "direct", "protocol": "freedom"}, {"tag": "block", "protocol": "blackhole"}],
      "dns": {"servers": ["1.1.1.1", {"address": "8.8.8.8", "domains": ["geosite:google"], "port": 53}],
              "hosts": {"a.kivo.test": "192.0.2.1"}, "queryStrategy": "UseIPv4"},
      "policy": {"levels": {"0": {"handshake": 4, "connIdle": 300}}},
      "routing": {"domainStrategy": "IPIfNonMatch", "rules": [
        {"type": "field", "domain": ["geosite:category-ads-all"], "outboundTag": "block"},
        {"type": "field", "ip": ["geoip:private"], "outboundTag": "direct"},
        {"type": "field", "network": "tcp,udp", "outboundTag": "proxy"}]}})")
                      .value();
    config["outbounds"][0]["settings"]["vnext"][0]["address"] = QString("s%1.kivo.test").arg(n);
    return config;
}

void measureJudging(const char* name, int count)
{
    std::vector<Json> templates;
    for (int n = 0; n < count; ++n)
        templates.push_back(panelTemplate(n));
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (const Json& config : templates) {
            if (const auto refusal = templateRefusal(config, TemplateUse::ownServer))
                throw Error("the bench template is refused: " + *refusal);
        }
        report(name, timer.nsecsElapsed());
    }
}

/// A panel's templates for each of the servers, as a download takes them: read and judged aside, then applied and
/// saved.
Task<> applyTemplates(AppController& app, const QString& body, const QString& configs)
{
    SubscriptionResult result = co_await runOnWorker([&] { return readSubscriptionBody(body); });
    result = co_await completeSubscriptionResult(std::move(result), configs);
    app.servers.subscription.applySubscription(std::move(result));
    co_await app.settings.saveSettings();
    co_await delay(300ms);  // For the window to show it.
}

/// A panel's templates for as many of the lab's servers, in turn, as its text. With `grouped` each is an automatic
/// group of its server and the next.
QString panelConfigs(int count, bool grouped)
{
    const QStringList addresses = QCoreApplication::arguments().mid(1);
    Json configs = Json::array();
    for (int n = 0; n < count; ++n) {
        Json config = panelTemplate(n);
        config["remarks"] = QString(grouped ? "🇩🇪 Group %1" : "🇩🇪 Server %1").arg(n);
        Json& outbounds = config["outbounds"];
        outbounds[0]["settings"]["vnext"][0]["address"] = addresses.at(n % addresses.size());
        if (grouped) {
            Json second = outbounds[0];
            second["tag"] = "proxy-2";
            second["settings"]["vnext"][0]["address"] = addresses.at((n + 1) % addresses.size());
            outbounds.insert(outbounds.begin() + 1, std::move(second));
        }
        configs.push_back(std::move(config));
    }
    return QString::fromUtf8(json::encode(configs));
}

Task<> measureTemplates(AppController& app, const ui::Window& window, int count)
{
    const QString text = panelConfigs(count, false);
    const QString body = subscriptionBody(count);
    co_await measureStall(window, "templates_stall", [&] { return applyTemplates(app, body, text); });
    if (app.servers.catalog.templates().templates.size() != count)
        throw Error(QString("%1 of %2 bench templates were taken")
                        .arg(app.servers.catalog.templates().templates.size())
                        .arg(count));
}

/// Shows the tray's menu nowhere: what is measured is what the app makes of it.
class HiddenTray final : public NativeTray {
public:
    void show(const QString&, const QString&) override {}
    void remove() override {}
};

/// A panel that makes an automatic group of each of its servers and the next: 10,000 servers in as many groups,
/// applied; the last group chosen; and the tray's menu made.
Task<> measureAutoGroups(AppController& app, const ui::Window& window, int count)
{
    const QString text = panelConfigs(count, true);
    const QString body = subscriptionBody(count);
    co_await measureStall(window, "auto_groups_stall", [&] { return applyTemplates(app, body, text); });
    const QList<AutoGroup> groups = app.servers.catalog.templates().autoGroups;
    if (groups.size() != count)
        throw Error(QString("%1 of %2 bench groups were taken").arg(groups.size()).arg(count));
    co_await measureStall(window, "auto_choose_stall",
                          [&] { return changeAndSettle([&] { app.servers.choice.chooseAutoGroup(groups.last()); }); });
    HiddenTray tray;
    const ui::TrayIcon icon(tray, app, {}, {});
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        tray.menu();
        report("auto_tray_menu", timer.nsecsElapsed());
    }
    app.servers.choice.chooseAutoGroup(groups.first());
}

/// The way a download takes a list: read aside, then applied and saved. The pings that follow go on after the figures.
/// The list is handed on, as a download does: a copy kept here would make the first ping copy the whole list.
Task<> readApplyAndSave(AppController& app, QString body)
{
    SubscriptionResult result = co_await runOnWorker([&] { return readSubscriptionBody(body); });
    result = co_await completeSubscriptionResult(std::move(result), std::nullopt);
    app.servers.subscription.applySubscription(std::move(result));
    QElapsedTimer save;
    save.start();
    co_await app.settings.saveSettings();
    report("long_list_save", save.nsecsElapsed());
}

/// A list as long as a panel may send.
Task<> measureLongList(AppController& app, const ui::Window& window, int count)
{
    const QString body = subscriptionBody(count);
    app.servers.subscription.forget();
    QElapsedTimer whole;
    whole.start();
    co_await measureStall(window, "long_list_stall", [&] { return readApplyAndSave(app, body); });
    report("long_list_apply", whole.nsecsElapsed());
}

/// Opens the split-tunnelling page on so many rules of the user's until it is painted, and closes it unchanged. The
/// first time it also scrolls the page, and the window's longest answer is had while it opens.
Task<> measureSplitPage(AppController& app, ui::Window& window, int count)
{
    const QList<UserRule> kept = std::exchange(app.settings.userRules, {});
    for (int n = 0; n < count; ++n) {
        app.settings.userRules.append(
            {.value = QString("s%1.example").arg(n), .action = n % 4 ? RuleAction::direct : RuleAction::proxy});
    }
    const QByteArray name = "split_" + QByteArray::number(count);
    const QByteArray opened = name + "_open", stall = name + "_stall", frame = name + "_frame";
    const auto open = [&] {
        QElapsedTimer timer;
        timer.start();
        ui::showSplitTunnelingPage(app);
        window.repaint();
        report(opened.constData(), timer.nsecsElapsed());
    };
    for (int run = 0; run < kRuns; ++run) {
        if (run > 0) {
            open();
        } else {
            co_await measureStall(window, stall.constData(), [&]() -> Task<> {
                open();
                co_await delay(1s);
            });
            measureScrolling(*window.topLayer(), frame.constData());
        }
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, {});
        QApplication::sendEvent(&window, &escape);  // Without a change the page closes at once.
        co_await delay(1s);
    }
    app.settings.userRules = kept;
}

/// So many devices of the account, of every kind, seen over the last months, as its cabinet lists them.
DeviceList accountDevices(int count)
{
    static const char* const kPlatforms[] = {"Android", "Windows", "iOS", "macOS", "Linux", "Android TV"};
    static const char* const kClients[] = {"KivoVPN 2.1", "Happ 3.2", "v2rayNG 1.8.5", "Hiddify"};
    const Time start = now();
    DeviceList devices;
    for (int n = 0; n < count; ++n) {
        devices.append({.hwid = QString("bench-device-%1").arg(n),
                        .name = n % 3 ? std::optional(QString("Device %1").arg(n)) : std::nullopt,
                        .model = "Pixel 8",
                        .platform = kPlatforms[n % std::size(kPlatforms)],
                        .osVersion = "14",
                        .seenAt = start - n * 7min,
                        .clientName = kClients[n % std::size(kClients)],
                        .country = n % 5 ? std::optional(QString("DE")) : std::nullopt,
                        .firstSeenAt = start - 400 * 24h});
    }
    return devices;
}

/// Opens the devices page on so many devices of the account's cache until it is painted, and closes it. At 10,000 the
/// window's longest answer is had while the page opens, and while a removal is queued and undone. The cabinet is not
/// there, so the page keeps the cached list and says under it that it could not be fetched again.
Task<> measureDevicesPage(AppController& app, ui::Window& window, int count)
{
    const auto kept = std::tuple(app.settings.cabinetRefresh, app.settings.devices, app.settings.devicesKnown,
                                 app.settings.devicesNew);
    app.settings.cabinetRefresh = "bench";
    app.settings.devices = accountDevices(count);
    const QByteArray opened = "devices_" + QByteArray::number(count) + "_open";
    const auto open = [&] {
        QElapsedTimer timer;
        timer.start();
        spawn(ui::askYesNo(app, false));
        window.repaint();
        report(opened.constData(), timer.nsecsElapsed());
    };
    for (int run = 0; run < kRuns; ++run) {
        if (count < 10'000) {
            open();
            co_await delay(1s);
        } else {
            co_await measureStall(window, "devices_open_stall", [&]() -> Task<> {
                open();
                co_await delay(1s);
            });
            ui::DeviceCard* card = nullptr;  // Not Q_OBJECT, so found as what it is.
            for (QWidget* widget : window.topLayer()->findChildren<QWidget*>()) {
                if (auto* shown = dynamic_cast<ui::DeviceCard*>(widget); shown && !card && shown->isVisible())
                    card = shown;
            }
            auto* undo = window.topLayer()->findChild<QAbstractButton*>("undo remove");
            if (!card || !undo)
                throw Error("the devices page shows no card to remove");
            co_await measureStall(window, "devices_undo_stall", [&]() -> Task<> {
                card->queueRemoval();
                co_await delay(500ms);
                undo->click();
                co_await delay(500ms);
            });
        }
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, {});
        QApplication::sendEvent(&window, &escape);  // Nothing waits to be removed, so the page closes at once.
        co_await delay(1s);
    }
    // The page makes the devices it shows known.
    std::tie(app.settings.cabinetRefresh, app.settings.devices, app.settings.devicesKnown, app.settings.devicesNew) =
        kept;
    app.settings.save();
}

/// Three of the blocked devices allowed again from the home page's card, once the connection is up.
Task<> allowFromTheCard(AppController& app, ui::Window& window, const QStringList& blocked)
{
    for (auto waited = 0ms; app.connection.status() != VpnStatus::connected; waited += 100ms) {
        if (waited > 60s)
            throw Error("no connection to share");
        co_await delay(100ms);
    }
    for (int run = 0; run < 3; ++run) {
        co_await delay(3s);  // Until the card shows the first status after the reconnect.
        auto* allow = window.findChild<QAbstractButton*>("lan allow " + blocked[run]);
        if (!allow)
            throw Error("the sharing card shows no blocked device");
        co_await measureStall(window, "lan_allow_stall", [&]() -> Task<> {
            allow->click();
            co_await delay(1s);
        });
    }
}

/// Connects with LAN sharing on and 10,000 devices blocked, and allows three of them again from the home page's card.
/// Whatever came of it, the connection and its attempts end and the settings are as before, so that no later stage is
/// measured beside a connect that is still trying.
Task<> measureLanAllowing(AppController& app, ui::Window& window)
{
    constexpr int kBlocked = 10'000;
    const auto [sharedBefore, blockedBefore, vpnOnBefore] =
        std::tuple(app.settings.lanShare, app.settings.lanBlocked, app.settings.vpnOn);
    QStringList blocked;
    for (int n = 0; n < kBlocked; ++n)
        blocked.append(QString("192.168.%1.%2").arg(n / 250).arg(n % 250 + 1));
    app.settings.lanShare = true;
    app.settings.set(&Settings::lanBlocked, blocked);
    // The card stands above the server list, which the scrolling stage has left far down; its long lists make rows
    // only for what is in view.
    for (ui::ScrollArea* area : window.findChildren<ui::ScrollArea*>())
        area->scrollTo(0);
    spawn(app.connection.connect());
    const auto failure = co_await failureOf(allowFromTheCard(app, window, blocked));
    co_await app.connection.disconnect();
    app.settings.lanShare = sharedBefore;
    app.settings.vpnOn = vpnOnBefore;  // The connect wanted the VPN on from then on.
    app.settings.set(&Settings::lanBlocked, blockedBefore);
    if (failure)
        failure->rethrow();
}

/// One route check as its dialog runs it, which must find that no rule of the user's decides.
Task<> checkRouteOnce(AppController& app, RouteCheckTarget target, const char* name)
{
    QElapsedTimer timer;
    timer.start();
    const auto result = co_await runRouteCheck(app, std::move(target));
    report(name, timer.nsecsElapsed());
    if (!result || result->verdict.reason == RouteReason::userRule)
        throw Error("the route check did not pass over every rule");
}

/// The route check over so many rules of the user's: sites, subnets and rules with a server of their own, none of which
/// the address checked falls under, so that every one of them is tried.
Task<> measureRouteCheck(AppController& app, const ui::Window& window, int count)
{
    if (app.servers.catalog.servers().isEmpty())
        throw Error("the subscription gave no servers");
    const QList<UserRule> kept = std::exchange(app.settings.userRules, {});
    const QString server = app.servers.catalog.servers().first().serverKey();
    for (int n = 0; n < count; ++n) {
        UserRule rule{.value = QString("s%1.example").arg(n), .action = RuleAction(n % 3)};
        if (n % 3 == 1)
            rule = {.ip = true, .value = QString("10.%1.%2.0/24").arg(n / 256).arg(n % 256), .action = rule.action};
        if (rule.action == RuleAction::proxy && n % 2)
            rule.server = server;
        app.settings.userRules.append(rule);
    }
    const QByteArray name = "route_check_" + QByteArray::number(count), stall = name + "_stall";
    const RouteCheckTarget target = parseRouteCheckInput("198.51.100.99").value();
    for (int run = 0; run < kRuns; ++run)
        co_await measureStall(window, stall.constData(), [&] { return checkRouteOnce(app, target, name.constData()); });
    app.settings.userRules = kept;
}

/// Stands in for the programs that run, as the lab has only a few. It gives them in a later turn than the one that
/// asked, as the app's own listing does, which waits for a program's output: the picker opens in one turn and fills in
/// another.
Task<RunningPrograms> standInPrograms(int count)
{
    co_await delay(0ms);
    RunningPrograms running;
    for (int n = 0; n < count; ++n)
        (n % 5 ? running.user : running.system).append(QString("Program %1.exe").arg(n));
    co_return running;
}

/// Opens the running-programs picker on so many programs until it is painted, looks for some, scrolls the list and
/// closes it. The first time the window's longest answer is had meanwhile.
Task<> measurePicker(AppController& app, ui::Window& window, int count)
{
    const QByteArray name = "picker_" + QByteArray::number(count), opened = name + "_open", stall = name + "_stall",
                     frame = name + "_frame";
    QStringList chosen;
    for (int n = 0; n < count; n += 10)
        chosen.append(QString("PROGRAM %1.exe").arg(n));  // Already in the list that the picker fills.
    const auto openAndSearch = [&](bool scroll) -> Task<> {
        QElapsedTimer timer;
        timer.start();
        auto picked = ui::pickRunningPrograms(standInPrograms(count), app.programIcons, chosen);
        const auto* header = window.topLayer()->findChild<QWidget*>("picker system");
        for (int turn = 0; !header->isVisible(); ++turn) {  // Some of the system's programs are listed.
            if (turn == 1000)
                throw Error("the picker did not list the programs");
            QApplication::processEvents();
        }
        window.repaint();
        report(opened.constData(), timer.nsecsElapsed());
        QApplication::processEvents();  // The list is often there at once; the first key comes in a turn of its own.
        auto* search = window.topLayer()->findChild<ui::TextField*>("picker search");
        if (!search)
            throw Error("the picker has no search field");
        // As the user types, a letter at a time, and then clears the field.
        const auto press = [&](Qt::Key key, const QString& text = {}) {
            QKeyEvent event(QEvent::KeyPress, key, {}, text);
            QApplication::sendEvent(search->edit(), &event);
            window.repaint();
            QApplication::processEvents();  // Between two keys, as the window takes them one at a time.
        };
        for (const QChar letter : QString("gram 12"))
            press(Qt::Key_unknown, letter);
        search->edit()->selectAll();
        press(Qt::Key_Backspace);
        if (scroll)
            measureScrolling(*window.topLayer(), frame.constData());
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, {});
        QApplication::sendEvent(&window, &escape);
        if (co_await std::move(picked))
            throw Error("the picker gave programs that were not ticked");
    };
    co_await measureStall(window, stall.constData(), [&] { return openAndSearch(true); });
    for (int run = 1; run < kRuns; ++run)
        co_await openAndSearch(false);
    co_await delay(1s);
}

/// From the start to a minute after it: the list is downloaded, pinged and checked through.
Task<> startAndRunAMinute(AppController& app)
{
    const Stopwatch sinceStart;
    co_await loadSettings(app);
    if (const Duration left = 60s - sinceStart.elapsed(); left > 0s)
        co_await delay(left);
}

/// Nanoseconds of CPU that the UI thread, and the whole process, have spent so far.
std::pair<qint64, qint64> cpuTimes(HANDLE uiThread)
{
    FILETIME created{}, exited{}, kernel{}, user{};
    const auto nanoseconds = [&] {
        const auto ticks = [](FILETIME time) {
            return qint64((quint64(time.dwHighDateTime) << 32) | time.dwLowDateTime);
        };
        return 100 * (ticks(kernel) + ticks(user));
    };
    GetThreadTimes(uiThread, &created, &exited, &kernel, &user);
    const qint64 thread = nanoseconds();
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    return {thread, nanoseconds()};
}

/// One of each of the lab's servers, as the subscription gave them: links that carry.
ServerList oneOfEach(const ServerList& servers)
{
    ServerList result;
    QSet<QString> seen;
    for (const ServerEntry& server : servers) {
        if (!seen.contains(server.addressKey())) {
            seen.insert(server.addressKey());
            result.append(server);
        }
    }
    return result;
}

Task<> checkThrough(Servers& servers)
{
    servers.check.startServerCheck();
    while (servers.health.checkPending())
        co_await delay(50ms);
}

/// A whole check through 3,000 servers that all answer pings, of which every tenth carries nothing, as a server does
/// that a censor lets be reached but blocks: what it is sent is lost. Those have the best pings, so only the check
/// keeps the automatic choice off them. Reports its length, the window's longest answer meanwhile, the CPU it cost
/// the UI thread and the process, and how many servers it got wrong.
Task<> measureCheck(AppController& app, const ui::Window& window, const ServerList& labServers)
{
    // The live servers' ping is one that no check gives, as its requests end after 8 s: a server that the check passed
    // in 1,000 ms would be counted as one that it left alone.
    constexpr int kCount = 3000, kLivePing = 9000, kSilentPing = 5;
    constexpr char kSilentAddress[] = "203.0.113.99";  // The lab loses what is sent there.
    Servers& servers = app.servers;
    servers.subscription.forget();
    ServerList list;
    for (int n = 0; n < kCount; ++n) {
        ServerEntry server = labServers.at(n % labServers.size());
        server.name = QString("Server %1").arg(n);
        if (n % 10 == 0)
            server.address = kSilentAddress;
        list.append(server);
    }
    servers.catalog.setServers(list);
    list = servers.catalog.servers();
    for (const ServerEntry& server : list)
        servers.catalog.setPing(server.serverKey(), server.address == kSilentAddress ? kSilentPing : kLivePing);

    HANDLE uiThread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, GetCurrentThreadId());
    const auto [threadBefore, processBefore] = cpuTimes(uiThread);
    QElapsedTimer whole;
    whole.start();
    co_await measureStall(window, "check_3000_stall", [&] { return checkThrough(servers); });
    report("check_3000", whole.nsecsElapsed());
    const auto [threadAfter, processAfter] = cpuTimes(uiThread);
    CloseHandle(uiThread);
    report("check_3000_ui_cpu", threadAfter - threadBefore);
    report("check_3000_cpu", processAfter - processBefore);

    int wrong = 0;
    for (const ServerEntry& server : list) {
        const bool silent = server.address == kSilentAddress;
        const std::optional<int> ping = servers.health.displayedPing(server);
        const bool unavailable = servers.health.isUnavailable(server);
        if (silent ? !unavailable : ping == kLivePing) {
            ++wrong;
            std::fprintf(stderr, "bench: the check judged %s (%s) wrong: ping %s, %s\n", qPrintable(server.name),
                         qPrintable(server.address), ping ? qPrintable(QString::number(*ping)) : "none",
                         unavailable ? "unavailable" : "not marked");
        }
    }
    const auto first = servers.choice.autoPick();
    if (!first || first->address == kSilentAddress) {
        ++wrong;
        std::fprintf(stderr, "bench: the automatic choice after the check is %s\n",
                     first ? qPrintable(first->name + " (silent)") : "none");
    }
    std::printf("check_3000_wrong %d\n", wrong);
    std::fflush(stdout);
}

Task<> measure(AppController& app, ui::Window& window)
{
    Servers& servers = app.servers;
    stage("start");
    // The app makes its frame before it shows the window and loads the settings, not once the list has been
    // downloaded and pinged; the making is part of the start, measured apart.
    window.setContent(new ui::MainFrame(app, [](int) {}));
    co_await measureStall(window, "start_stall", [&] { return startAndRunAMinute(app); });
    co_await untilMeasured(servers);
    if (servers.catalog.servers().isEmpty())
        throw Error("the subscription gave no servers");  // Every stage below needs them.
    const ServerList labServers = oneOfEach(servers.catalog.servers());

    stage("stalls");
    for (int run = 0; run < kRuns; ++run) {
        co_await measureStall(window, "route_check_stall", [&] { return checkRoute(app); });
        co_await measureStall(window, "refresh_stall", [&] {
            return servers.subscription.refreshSubscription({.background = true, .force = true});
        });
        co_await untilMeasured(servers);
    }
    co_await keepingSettings(app, "the screens", [&]() -> Task<> {
        stage("scrolling");
        measureScrolling(window);
        stage("dragging");
        measureDragging(window);
        stage("judging");
        measureJudgingRegexp("judge_regexp_400k", 400'000);
        measureJudgingRegexp("judge_regexp_1m", 1'000'000);
        measureJudging("judge_1000", 1000);
        stage("split page");  // Before the long list, whose pings would go on meanwhile.
        co_await measureSplitPage(app, window, 1000);
        co_await measureSplitPage(app, window, 10000);
        stage("devices");
        co_await measureDevicesPage(app, window, 1000);
        co_await measureDevicesPage(app, window, 10'000);
        // A connection that the lab cannot give leaves the rest to measure.
        if (const auto failure = co_await failureOf(measureLanAllowing(app, window)))
            std::fprintf(stderr, "bench: the sharing card was not measured: %s\n",
                         failure->text().toUtf8().constData());
        stage("route check");
        co_await measureRouteCheck(app, window, 1000);
        co_await measureRouteCheck(app, window, 10000);
        stage("picker");
        co_await measurePicker(app, window, 1000);
        co_await measurePicker(app, window, 10000);
    });
    stage("check");
    co_await measureCheck(app, window, labServers);
    // The stages of 10,000 servers and more come last. Under Wine the heap has no low-fragmentation front end: after
    // them it holds some 12,000 free blocks over 4 KB, which every larger allocation walks, and the TLS of the stages
    // above would be measured at a fraction of its speed.
    stage("applying");
    measureApplying(servers.subscription, "apply_1000", 1000);
    measureApplying(servers.subscription, "apply_10000", 10000);
    stage("list changes");
    co_await measureListChanges(app, window);
    co_await measureTemplates(app, window, 10'000);
    co_await measureAutoGroups(app, window, 10'000);
    stage("long list");
    co_await measureLongList(app, window, 100'000);
    stage("done");
}

Task<> run(AppController& app, ui::Window& window)
{
    const auto failure = co_await failureOf(measure(app, window));
    if (failure) {
        std::fputs(failure->text().toUtf8().constData(), stderr);
        std::fflush(stderr);  // The end flushes nothing.
    }
    endThisProcess(failure ? EXIT_FAILURE : EXIT_SUCCESS);
}

}  // namespace
}  // namespace kivo

int main(int count, char** arguments)
{
    using namespace kivo;
    const QApplication application(count, arguments);
    const SystemClock clock;
    Win32ServicePipe service;
    AppController app(win32Platform(), service);
    ui::loadAssets(app.folders.assets());

    ui::Window window;
    window.resize(420, 780);
    window.show();
    spawn(run(app, window));
    return QApplication::exec();
}
