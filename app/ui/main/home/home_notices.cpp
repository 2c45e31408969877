/*
 * Builds the home page's notices as widgets that keep themselves current. A builder makes its
 * widget, gives keepFresh() a closure that reads the app again when its state changes, and returns
 * the widget for the page to place. Reaching the device limit takes precedence: the test that
 * shows the banner also blanks the status message and hides the server notes. The closures hold
 * the app by reference, so it has to outlive the widgets.
 */
#include "app/ui/main/home/home_notices.h"

#include "app/engine/restart_as_admin.h"
#include "app/ui/account/devices/devices_page.h"
#include "app/ui/account/sign_in/sign_in_page.h"
#include "app/ui/kit/kit.h"

namespace kivo::ui {
namespace {

// Either sign is enough. The banner, the status message and the server notes all ask this one
// function, so they cannot disagree about who gives way.
bool atDeviceLimit(const AppController& app)
{
    return app.servers.subscription.deviceLimitReached() || app.servers.subscription.subscriptionDeviceLimit();
}

// A pending account counts as well, so its owner is offered device management and not a second
// sign-in.
bool hasAccount(const AppController& app)
{
    return app.settings.signedIn() || app.account.pendingAccount();
}

/// A centred line that is there only while the VPN is connected.
QWidget* connectedRemark(const AppController& app, const QColor& color, Text text)
{
    auto* remark = label({}, type::kSmall.in(color))->centered();
    // The closure keeps its own copy of `text`, as the parameter is gone by the time a later
    // change calls it. The text is asked for again on each refresh, and an empty one clears the
    // line.
    keepFresh(remark, [=, &app] {
        remark->setText(app.connection.status() == VpnStatus::connected ? text() : QString());
    }).onChanged(app.state);
    return remark;
}

// Empty while no other server stands in for the wanted one. A failed ping of the wanted server is
// tested first and gives the message with both names; otherwise the LTE rule is given as the
// reason.
QString serverSwitchText(const AppController& app)
{
    const auto wanted = app.connection.fallbackOrigin();
    if (!wanted)
        return {};
    const QString used = app.connection.currentServer().value_or(ServerEntry()).nameWithoutFlag();
    if (app.servers.health.lastPingFailed(*wanted))
        return i18n::trArgs("«{wanted}» сейчас не отвечает — сервер изменён на «{used}».",
                            {{"wanted", wanted->nameWithoutFlag()}, {"used", used}});
    return i18n::trArgs("Обходы можно использовать только на LTE — сервер изменён на «{used}».", {{"used", used}});
}

// A signed-in account goes before a pending one. With no session, no limit or a limit below 1 the
// title has no number; a limit of 5 is shown after a colon.
QString deviceLimitTitle(const AppController& app)
{
    const auto& session = app.settings.account ? app.settings.account : app.account.pendingAccount();
    const qint64 limit = session ? session->deviceLimit.value_or(0) : 0;
    return limit < 1 ? i18n::tr("Достигнут лимит устройств")
                     : i18n::trArgs("Достигнут лимит устройств: {limit}", {{"limit", limit}});
}

Task<> restartFrom(Button* button, AppController& app)
{
    button->setBusy(true);
    // The wait is tied to the button, because the next line touches it again and it may be gone by
    // then.
    co_await whileAlive(button, restartAsAdmin(app.context, app.connection));
    button->setBusy(false);
}

QWidget* noteLine(Desktop& desktop, const QString& note, bool first)
{
    if (note.startsWith(u"https://"))
        return label(note)->link(note, [&desktop, note] { desktop.openLinkText(note); });
    return label(note, first ? type::kBody.semibold() : type::kBody);
}

}  // namespace

QWidget* statusMessageBox(const AppController& app)
{
    auto* box = named(new ErrorShakeBox, "status message");
    // `seen` starts at the current revision, so a failure from before the box was made does not
    // shake it. Comparing revisions and not texts lets the same message shake again: going from 3
    // to 4 shakes once, and the next refresh finds 4 on both sides.
    keepFresh(box, [box, &app, seen = app.connection.failureRevision()]() mutable {
        box->setMessage(atDeviceLimit(app) ? QString() : app.state.statusMessage().value_or(QString()));
        if (const int revision = app.connection.failureRevision(); std::exchange(seen, revision) != revision)
            box->shake();
    }).onChanged(app.state);
    return box;
}

QWidget* bypassWarning(const AppController& app)
{
    return connectedRemark(app, color::kWarning, [&app] { return app.connection.bypassWarning().value_or(QString()); });
}

QWidget* serverSwitchNotice(const AppController& app)
{
    return connectedRemark(app, color::kMuted, [&app] { return serverSwitchText(app); });
}

QWidget* administratorPrompt(AppController& app)
{
    auto* reason = label("Чтобы защитить весь трафик компьютера, приложению нужны права администратора."_tr,
                         type::kBody.sized(13).muted());
    auto* restart = named(tonalButton("Перезапустить с правами администратора"_tr, {}), "restart as admin");
    // Set after the button is made, because the action needs the button itself to show it as busy.
    restart->setAction([restart, &app] { spawn(restartFrom(restart, app)); });
    auto* prompt = column(8, {reason->centered(), restart})->pad(0, 4);
    keepFresh(prompt, [prompt, &app] { setShown(prompt, app.connection.serviceNeeded()); }).onChanged(app.state);
    return prompt;
}

QWidget* deviceLimitBanner(AppController& app)
{
    auto* title = label({}, type::kBody.bold());
    auto* body = label();
    auto* button = named(filledButton({},
                                      [&app] {
                                          // Decided at the click, from the same test that chooses
                                          // the label and the icon below.
                                          if (hasAccount(app))
                                              spawn(confirmAndRefreshSubscription(app));
                                          else
                                              spawn(showSignInPage(app));
                                      }),
                         "device limit action");
    auto* banner = column(
        8, {row(10, {icon(Icon::devices, 22, color::kWarning), expanded(title)}), body, padded({0, 4, 0, 0}, button)});
    named(banner, "device limit banner")->on(surface::tinted(color::kWarning, 0.1, 0.6, 16))->pad(16);

    keepFresh(banner, [=, &app] {
        const bool signedIn = hasAccount(app);
        title->setText(deviceLimitTitle(app));
        body->setText(
            signedIn
                ? "Все места в подписке заняты. Удалите устройство, которым не пользуетесь, — и это сразу подключится."_tr
                : "Все места в подписке заняты. Войдите в аккаунт, чтобы удалить лишнее устройство."_tr);
        button->setLabel(signedIn ? "Управление устройствами"_tr : "Войти в аккаунт"_tr);
        button->setIcon(signedIn ? Icon::devices : Icon::login);
        setShown(banner, atDeviceLimit(app));
    }).onChanged(app.state);
    return banner;
}

QWidget* serverNotesCard(AppController& app)
{
    auto* notes = named(column(6), "server notes")->on(surface::tinted(color::kWarning, 0.08, 0.4, 16))->pad(16);
    keepFresh(notes, [notes, &app, shown = QStringList()]() mutable {
        const QStringList& lines = app.servers.subscription.subscriptionNotes();
        // The lines are built again only when the notes differ from those last shown, so other
        // state changes leave the labels alone. `shown` starts empty, like the column.
        if (std::exchange(shown, lines) != lines) {
            notes->clear();
            for (qsizetype index = 0; index < lines.size(); ++index)
                notes->add(noteLine(app.desktop, lines[index], index == 0));
        }
        // Outside the comparison, because the device limit can come or go while the notes stay the
        // same.
        setShown(notes, !lines.isEmpty() && !atDeviceLimit(app));
    }).onChanged(app.state);
    return notes;
}

}  // namespace kivo::ui
