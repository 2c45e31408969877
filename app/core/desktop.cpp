/*
 * Connects the app to the Windows desktop: links, mail, the kivo scheme, notifications, the
 * device's identity and the list of processes. Most of it runs through system tools as tasks, and
 * the void methods spawn such a task with a text for the log in case it fails. Registry trouble
 * while registering the scheme and failed notifications are logged and go no further, but a
 * missing device identity is thrown to the caller.
 */
#include "app/core/desktop.h"

#include "app/base/codecs.h"
#include "app/base/crypto.h"
#include "app/base/log.h"
#include "app/core/i18n.h"
#include "app/core/programs/running_programs.h"
#include "app/core/toast.ps1.h"
#include "app/platform/system_tools.h"
#include "common/operator_profile.h"

#include <QDir>
#include <QRegularExpression>

namespace kivo {
namespace {

using Root = Registry::Root;

bool telegramClientInstalled(const Registry& registry)
{
    // An unreadable registry counts as no client, so the link opens as an ordinary web address.
    try {
        return registry.exists({Root::classes, R"(tg\shell\open\command)"});
    } catch (const RegistryError&) {
        return false;
    }
}

Task<> openWithHandler(Platform platform, const QString& url)
{
    return platform.processes.startDetached(
        {.program = systemToolPath(platform.system, "rundll32"), .arguments = {"url.dll,FileProtocolHandler", url}});
}

std::optional<QString> readMachineGuid(const Registry& registry)
{
    try {
        return registry.readText({Root::localMachine, R"(SOFTWARE\Microsoft\Cryptography)"}, "MachineGuid");
    } catch (const RegistryError&) {
        return std::nullopt;
    }
}

QString osVersionText(const std::optional<OsVersion>& version)
{
    constexpr int kFirstWindows11Build = 22000;
    if (!version)
        return "unknown";
    // Windows 11 still calls itself version 10, so the build decides: 22631 gives "11 (build
    // 22631)" and 19045 gives "10 (build 19045)".
    return QString("%1 (build %2)").arg(version->build >= kFirstWindows11Build ? 11 : 10).arg(version->build);
}

DeviceIdentity readDeviceIdentity(Platform platform)
{
    const auto guid = readMachineGuid(platform.registry);
    // An empty value is refused like a missing one, since hashing the prefix alone would give such
    // devices one shared identifier.
    if (!guid || guid->isEmpty())
        throw Error(i18n::tr("Не удалось определить идентификатор устройства"));
    // The identifier is the first 32 of the hash's 64 hex digits. It stays the same as long as the
    // machine's value and the prefix do, so changing the prefix makes each device look new.
    return {.hwid = encodeHex(sha256(operator_profile::kDeviceIdPrefix + guid->toUtf8())).left(32),
            .platform = "Windows",
            .osVersion = osVersionText(platform.system.osVersion()),
            .deviceModel = platform.system.hostName()};
}

}  // namespace

std::optional<QString> telegramAppLink(const Url& url)
{
    // One path segment of 4 to 32 characters that begins with a letter; "/name/5" does not match
    // and stays a web link. The "\z" is stricter than "$", which would also match before a final
    // line break.
    static const QRegularExpression publicName(R"(^/+([A-Za-z][A-Za-z0-9_]{3,31})/*\z)");

    const auto name = publicName.match(url.path);
    if (!url.isHttps() || !std::ranges::count(operator_profile::kMessengerHosts, url.host) || !name.hasMatch())
        return std::nullopt;
    const QString query = url.query.value_or(QString());
    return "tg://resolve?domain=" + name.captured(1) + (query.isEmpty() ? query : '&' + query);
}

// The link is taken by value because the task can outlive the caller's string.
Task<> Desktop::openUrl(QString link)
{
    const auto url = Url::parse(link.trimmed());
    // Other schemes are dropped without a message, so a link cannot start some other program's
    // handler.
    if (!url || !url->isHttps() || url->host.isEmpty())
        co_return;

    const auto appLink = telegramAppLink(*url);
    const QString target = appLink && telegramClientInstalled(platform_.registry) ? *appLink : url->toString();
    // The link can be a server's text, and Windows puts it on the browser's command line: no blanks, no quotes.
    const QString escaped = target.toUtf8().toPercentEncoding("!#$&'()*+,/:;=?@[]").replace("%25", "%");
    co_await openWithHandler(platform_, escaped);
}

void Desktop::openLinkText(const QString& link)
{
    spawn(openUrl(link), "link: cannot open: ");
}

void Desktop::composeMail(const QString& subject, const QString& body)
{
    // Encoding keeps an "&" in the subject or the body from starting a new field.
    spawn(openWithHandler(platform_, "mailto:?subject=" + percentEncode(subject) + "&body=" + percentEncode(body)),
          "link: cannot open the mail program: ");
}

void Desktop::registerUrlScheme()
{
    if (platform_.system.environmentVariable("KIVOVPN_DEV_INSTANCE"))
        return;

    const QString program = '"' + QDir::toNativeSeparators(platform_.system.programPath()) + '"';
    // The current user's classes can be written without administrator rights.
    const auto write = [this](const QString& subkey, const QString& name, const QString& value) {
        platform_.registry.write({Root::currentUser, R"(Software\Classes\kivo)" + subkey}, name, value);
    };
    try {
        write("", "", "URL:KivoVPN");
        // The presence of this value is what makes Windows treat the key as a URL scheme.
        write("", "URL Protocol", "");
        write(R"(\DefaultIcon)", "", program + ",0");
        write(R"(\shell\open\command)", "", program + R"( "%1")");
    } catch (const RegistryError& error) {
        logLine("app link: cannot register: " + error.text());
    }
}

Task<> Desktop::showDesktopNotification(QString text, QString tag)
{
    // Base64 carries the text's quotes and line breaks through to the script unharmed. The first
    // line is the app's name and the message follows it.
    const PowerShellScript script{embedded::toast_ps1,
                                  {{"KIVO_APP_ID", "KivoVPN.App"},
                                   {"KIVO_ICON", QDir::toNativeSeparators(folders_.assets() + "/logo.png")},
                                   {"KIVO_TEXT", encodeBase64("KivoVPN\n" + text.toUtf8())},
                                   {"KIVO_LINK", "kivo://open"},
                                   {"KIVO_TAG", tag}}};
    try {
        const auto output = co_await runPowerShell(platform_, 20s, script);
        if (output.exitCode != 0)
            logLine("notify: failed: " + output.errorText.trimmed());
    } catch (const Error& error) {
        logLine("notify: failed: " + error.text());
    }
}

void Desktop::notifyVpnEvent(const QString& text)
{
    // With the window shown no notification is sent.
    if (!state_.windowShown())
        spawn(showDesktopNotification(text, "vpn"));
}

const DeviceIdentity& Desktop::deviceIdentity()
{
    // Read once and then kept. When reading throws, nothing is stored and the next call tries
    // again.
    if (!identity_)
        identity_ = readDeviceIdentity(platform_);
    return *identity_;
}

Task<QStringList> Desktop::listRunningProcessNames()
{
    // A tool that fails or exceeds 5 s leaves empty text to parse, not an error for the caller.
    const auto output = co_await orNone(runSystemTool(platform_, 5s, "tasklist", {"/fo", "csv", "/nh"}));
    co_return parseTaskList(output.value_or(ProcessOutput()).text);
}

}  // namespace kivo
