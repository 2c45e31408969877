// The app without its window, for test_account.py: it carries out the one command of its arguments on the user's own
// settings, the way a page would, and prints the outcome. A link that the user must open is printed as it comes up.

#include "app/account/pages/sign_in_flow.h"
#include "app/account/pages/telegram_link_flow.h"
#include "app/base/system_clock.h"
#include "app/controller/startup.h"
#include "app/core/debug_log.h"
#include "app/platform/win32/win32_platform.h"
#include "app/platform/win32/win32_service_pipe.h"

#include <QCoreApplication>

#include <iostream>

namespace kivo {
namespace {

// std::endl flushes every line, so a script reading through a pipe sees a question before the
// driver blocks on the answer.
void print(const QString& line)
{
    std::cout << line.toStdString() << std::endl;
}

// Reading blocks the whole event loop, so nothing of the app moves until the answer comes. Only
// one word is read: it ends at the first white space.
QString askUser(const QString& question)
{
    print(question);
    std::string answer;
    std::cin >> answer;
    return QString::fromStdString(answer);
}

// The condition is taken by value and lives in the coroutine, but whatever it captures by
// reference must outlive the wait. There is no time limit.
Task<> until(std::function<bool()> condition)
{
    while (!condition())
        co_await delay(20ms);
}

// Call it after the page's action has been started, since a page that is not busy counts as
// finished. The page's error becomes an exception, which run() prints as the outcome.
Task<> finished(const PageFlow& page)
{
    co_await until([&] { return !page.busy(); });
    if (!page.error().isEmpty())
        throw Error(page.error());
}

/// Answers the device limit by removing the first device.
Task<bool> freeAPlace(Devices& devices)
{
    const DeviceList list = co_await devices.devicesList();
    co_await devices.removeDevice(list.first().hwid);
    co_return true;
}

// The arguments after the command arrive here: "sign-in password a b" gives the method "password"
// and the values a and b. The page is local, so each branch has to end in the wait at the bottom
// before the page is destroyed.
Task<> signIn(AppController& app, QString method, QStringList values)
{
    SignInFlow page(app.context, app.cabinetClient, app.account, app.servers.subscription, app.grants,
                    [&app] { return freeAPlace(app.devices); });
    // value() gives an empty string for an argument that was left out.
    page.fields = {.email = values.value(0), .password = values.value(1)};
    if (method == "password") {
        page.signInWithPassword();
    } else if (method == "register") {
        page.registerAccount();
    } else if (method == "code") {
        page.requestSignInCode();
        // The request must have ended before the user is asked, as the same page then carries out
        // the sign-in.
        co_await finished(page);
        page.fields.code = askUser("code");
        page.signInWithCode();
    } else {
        // Any method not named above lands here, and all but "telegram" go to Google.
        method == "telegram" ? page.signInWithTelegram() : page.signInWithGoogle();
        // The link is known only after an answer from the network, so this waits for it or for the
        // page to stop.
        co_await until([&] { return page.wait() || !page.busy(); });
        print(page.wait().value().link);
    }
    co_await finished(page);
}

Task<> mergeWithTelegramUser(AppController& app)
{
    TelegramLinkFlow dialog(app.telegramLinking, (co_await app.telegramLinking.startTelegramLink()).value());
    print(dialog.link());
    // The offer appears once the user has opened the link; an account must be chosen from it
    // before the merge starts.
    co_await until([&] { return dialog.offer() || !dialog.error().isEmpty(); });
    dialog.chooseAccount(dialog.offer().value().secondary.id);
    dialog.mergeAccounts();
    co_await finished(dialog);
}

Task<> waitForPayment(AppController& app)
{
    Subscription& subscription = app.servers.subscription;
    // Refreshed first, so that the expiry noted below is the one before the payment and only a
    // later one ends the wait.
    co_await subscription.refreshSubscription();
    const auto term = subscription.subscriptionInfo().expiry;
    app.accountWatch.startPaymentWait();
    // The answer's text is not used. The event loop stands still meanwhile, so the periodic
    // refresh is then triggered by hand.
    askUser("pay");
    app.accountWatch.periodicRefreshTick();
    co_await until([&] { return subscription.subscriptionInfo().expiry > term; });
}

// Each branch awaits its work to the end, and failures leave as exceptions for run() to print.
Task<> carryOut(AppController& app, QString command, QStringList values)
{
    if (command == "sign-in") {
        co_await signIn(app, values.value(0), values.mid(1));
    } else if (command == "redeem") {
        // The code is resolved before it is redeemed. Redeeming reports failure by false, with the
        // reason in the status message, so it is turned into an Error here.
        if (!co_await app.grants.redeemInvite(values.value(0), co_await app.grants.resolveInviteCode(values.value(0))))
            throw Error(app.state.statusMessage().value());
    } else if (command == "invite") {
        print((co_await app.invites.cabinetCreateInvite()).code);
        print(app.grants.grantFingerprint().value());
    } else if (command == "referral") {
        print((co_await app.invites.referralLink()).value());
        print(QString::number((co_await app.invites.referralTerms()).value().bonus));
    } else if (command == "rename") {
        co_await app.devices.cabinetRenameDevice(values.value(0), values.value(1));
    } else if (command == "pair") {
        print((co_await app.tvPairing.cabinetPairInfo(values.value(0))).value().model.value());
        co_await app.tvPairing.cabinetApprovePair(values.value(0));
    } else if (command == "link-email") {
        co_await app.emailLinking.cabinetLinkEmail(values.value(0), values.value(1));
        co_await app.emailLinking.cabinetResendEmail();
    } else if (command == "merge") {
        co_await mergeWithTelegramUser(app);
    } else if (command == "pay") {
        co_await waitForPayment(app);
    } else if (command == "days") {
        co_await app.trafficDays.refreshTrafficDays();
    } else {
        throw Error("unknown command");
    }
}

Task<> run(AppController& app, QStringList arguments)
{
    co_await app.settings.load();
    // Turning the exception into a value lets the shutdown below run after a failure too. The
    // process ends with EXIT_SUCCESS either way, so a caller must read the printed line: "ok" or
    // the error's text.
    const auto failure = co_await failureOf(carryOut(app, arguments.value(1), arguments.mid(2)));
    print(failure ? failure->text() : "ok");
    // What the command has left running: the account's refresh, and the list of devices that this may ask for.
    for (int turn = 0; turn < 2; ++turn)
        co_await failureOf(app.cabinetCalls.beginCabinetCall());
    co_await shutDown(app);
    endThisProcess(EXIT_SUCCESS);
}

}  // namespace
}  // namespace kivo

int main(int argc, char** argv)
{
    using namespace kivo;
    const QCoreApplication application(argc, argv);
    // Needs the application object, which knows the program's folder. It replaces the default
    // search paths, so Qt looks for plugins only beside the program.
    QCoreApplication::setLibraryPaths({QCoreApplication::applicationDirPath() + "/data/plugins"});
    // The clock, the platform, the log and the pipe are declared before the controller, so they
    // are destroyed after it.
    const SystemClock clock;
    const Platform platform = win32Platform();
    const DebugLog log(platform.disk, Folders(platform.system).data);
    Win32ServicePipe servicePipe;
    AppController controller(platform, servicePipe);
    spawn(run(controller, QCoreApplication::arguments()));
    return QCoreApplication::exec();
}
