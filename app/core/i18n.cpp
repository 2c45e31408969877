#include "app/core/i18n.h"

#include "app/core/translations.tsv.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <atomic>

namespace kivo::i18n {
namespace {

std::atomic<Language> currentLanguage = Language::ru;  // Workers build error texts too.

/// Each row is the Russian text, a tab and the English text, with a line feed written as "\n".
const QHash<QString, QString>& englishTexts()
{
    static const auto table = [] {
        QHash<QString, QString> texts;
        for (QString& row : QString::fromUtf8(embedded::translations_tsv).split(u'\n', Qt::SkipEmptyParts)) {
            row.replace("\\n", "\n");
            texts.insert(row.section(u'\t', 0, 0), row.section(u'\t', 1));
        }
        return texts;
    }();
    return table;
}

}  // namespace

Language systemLanguage(const QString& localeName)
{
    constexpr std::array kReadersOfRussian{u"ru", u"be", u"uk", u"kk"};
    const auto matches = [&](QStringView prefix) { return localeName.startsWith(prefix, Qt::CaseInsensitive); };
    return std::ranges::any_of(kReadersOfRussian, matches) ? Language::ru : Language::en;
}

Language uiLanguage()
{
    return currentLanguage;
}

void setUiLanguage(Language language)
{
    if (currentLanguage.exchange(language) != language)
        emit languageNotifier().changed();
}

LanguageNotifier& languageNotifier()
{
    static LanguageNotifier notifier;
    return notifier;
}

QString tr(const QString& text)
{
    return uiLanguage() == Language::en ? englishTexts().value(text, text) : text;
}

QString trArgs(const QString& text, std::initializer_list<Placeholder> values)
{
    QString result = tr(text);
    for (const auto& [name, value] : values)
        result.replace('{' + QString::fromLatin1(name) + '}', value);
    return result;
}

QString trCtx(const QString& text, const QString& context)
{
    return uiLanguage() == Language::en ? englishTexts().value(text + '|' + context, tr(text)) : text;
}

QString localizeDecimal(const QString& number)
{
    return uiLanguage() == Language::en ? number : QString(number).replace(u'.', u',');
}

}  // namespace kivo::i18n
