/*
 * Reduces typed names and paths to bare program names that end in ".exe".
 */
#include "app/model/program_names.h"

#include <QRegularExpression>

namespace kivo {

std::optional<QString> normalizeProgramName(const QString& text)
{
    static const QRegularExpression slash(R"([\\/])");
    static const QRegularExpression valid(R"(^[\p{L}\p{N}_ .()+-]+\.exe\z)", QRegularExpression::CaseInsensitiveOption);

    // A quoted "C:\Tools\My App" becomes My App.exe. Empty text, or a path that ends in a slash,
    // becomes a bare ".exe", which the pattern refuses because it wants a character before the
    // dot.
    QString name = text.section(slash, -1).remove(u'"').trimmed();
    if (!name.endsWith(".exe", Qt::CaseInsensitive))
        name += ".exe";
    return valid.match(name).hasMatch() ? std::optional(name) : std::nullopt;
}

QStringList normalizeProgramList(const QString& text)
{
    static const QRegularExpression separators(R"([\n,;]+)");

    QStringList names;
    for (const auto& piece : text.split(separators)) {
        if (const auto name = normalizeProgramName(piece); name && !names.contains(*name, Qt::CaseInsensitive))
            names.append(*name);
    }
    return names;
}

}  // namespace kivo
