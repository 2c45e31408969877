#include "app/servers/helper_cores.h"

#include "app/core/i18n.h"

#include <QRegularExpression>

namespace kivo {
namespace {

constexpr int kRefusedCode = 23;
constexpr int kCrashCode = 2;
constexpr QLatin1StringView kVerdict("Failed to start:");
/// A shorter one would take common words apart, and is no secret worth the name.
constexpr qsizetype kShortestSecret = 6;

CoreRefusal refusalIn(const HelperCoreExit& exit)
{
    static const QRegularExpression outbound(R"(failed to build outbound config with tag (.*?)(?: > |$))");
    const QStringList& lines = exit.lastLines();
    const auto verdict =
        std::find_if(lines.rbegin(), lines.rend(), [](const QString& line) { return line.contains(kVerdict); });
    if (verdict == lines.rend()) {
        // A crash names no outbound, and its first line, with the cause, may have scrolled past.
        const auto panic = std::ranges::find_if(lines, [](const QString& line) { return line.startsWith("panic:"); });
        return {panic == lines.end() ? exit.text() : panic->trimmed()};
    }
    const QString text = verdict->mid(verdict->indexOf(kVerdict) + kVerdict.size()).trimmed();
    const auto tag = outbound.match(text);
    return {coreVerdictReason(text), tag.hasMatch() ? std::optional(tag.captured(1)) : std::nullopt};
}

void collectSecrets(const Json& value, QStringList& secrets)
{
    static const QSet<QString> secretKeys = {"id", "password", "pass", "psk", "auth"};
    if (value.is_primitive())
        return;
    for (const auto& [key, item] : value.items()) {
        const auto text = json::text(item);
        if (text && !text->isEmpty() && secretKeys.contains(QString::fromStdString(key).toLower()))
            secrets.append(*text);
        collectSecrets(item, secrets);
    }
}

}  // namespace

HelperCoreExit::HelperCoreExit(int code, QStringList lastLines)
    : VpnError(i18n::trArgs("Ядро завершилось с кодом {code}", {{"code", code}})),
      code_(code),
      lastLines_(std::move(lastLines))
{}

QString refusedServerText(const ServerEntry& server, const ServerTemplate& serverTemplate, QString reason)
{
    QStringList secrets = {server.uuid};
    if (serverTemplate)
        collectSecrets(*serverTemplate, secrets);
    for (const QString& secret : std::as_const(secrets)) {
        if (secret.size() >= kShortestSecret)
            reason.replace(secret, "…");
    }
    return "«" + server.nameWithoutFlag() + "»: " + reason;
}

QString coreVerdictReason(const QString& verdict)
{
    // "main: failed to load config files: [stdin:] > infra/conf: failed to build … > infra/conf: <the reason>"
    static const QRegularExpression packagePath(R"(\A[\w.-]+(/[\w.-]+)+: )");
    QString reason = verdict.split(" > ").last().trimmed();
    return reason.remove(packagePath);
}

std::optional<CoreRefusal> coreRefusalOf(const Failure& failure)
{
    try {
        failure.rethrow();
    } catch (const HelperCoreExit& exit) {
        if (exit.code() == kRefusedCode || exit.code() == kCrashCode)
            return refusalIn(exit);
    } catch (...) {
    }
    return std::nullopt;
}

}  // namespace kivo
