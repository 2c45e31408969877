/*
 * Boils typed or pasted text down to a bare code and splits a valid one for display.
 */
#include "app/account/invite_code.h"

#include <QRegularExpression>

namespace kivo {

std::optional<QString> normalizeInviteCode(const QString& text)
{
    static const QRegularExpression filler(R"([\s-])", QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression valid(R"(^[ABCDEFGHJKMNPQRSTUVWXYZ23456789]{8}\z)");

    const QString code = text.trimmed().section(u'/', -1, -1, QString::SectionSkipEmpty).remove(filler).toUpper();
    return code.contains(valid) ? std::optional(code) : std::nullopt;
}

QString formatPairCode(const QString& text)
{
    auto code = normalizeInviteCode(text);
    return code ? code->insert(4, u'-') : QString();
}

}  // namespace kivo
