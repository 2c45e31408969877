/*
 * Turns Russian source texts into the UI language with an embedded table keyed by the Russian
 * text. A translation is looked up at each call, so it follows the language of that moment. Texts
 * already made are traced back to their row, first by exact lookup and then by patterns built from
 * the rows with placeholders. Tables and patterns are built on first use and only read after that,
 * while the language itself is one atomic value whose change emits a signal.
 */
#include "app/core/i18n.h"

#include "app/core/translations.tsv.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <atomic>
#include <vector>

namespace kivo::i18n {
namespace {

std::atomic<Language> currentLanguage = Language::ru;  // Workers build error texts too.

/// Each row is the Russian text, a tab and the English text, with a line feed written as "\n".
const QHash<QString, QString>& englishTexts()
{
    // A local static is initialised once even when several threads arrive together, so a worker
    // may be the first to ask.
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

/// The Russian of each English text, for those that do not depend on a context.
const QHash<QString, QString>& russianTexts()
{
    static const auto table = [] {
        QHash<QString, QString> texts;
        for (const auto& [russian, english] : englishTexts().asKeyValueRange()) {
            if (!russian.contains(u'|'))
                texts.insert(english, russian);
        }
        return texts;
    }();
    return table;
}

/// A text with placeholders as it reads in one language, with each placeholder's value caught in turn.
struct FilledText {
    QRegularExpression pattern;
    QString source;
    QStringList names;
};

// Builds the patterns that recognise a filled text and catch its values. Apart from escapes,
// "Подключено {n} из {limit}" becomes "^Подключено (.+?) из (.+?)$" with the names n and limit, so
// "Подключено 2 из 5" yields 2 and 5. The fixed part here has 15 characters, enough to be kept.
std::vector<FilledText> filledTexts(Language language)
{
    constexpr int kLeastFixedPart = 8;  // A shorter frame, such as "{n} · {m}", would fit texts of other kinds.
    static const QRegularExpression placeholder(R"(\{(\w+)\})");
    std::vector<FilledText> texts;
    for (const auto& [russian, english] : englishTexts().asKeyValueRange()) {
        const QString& shown = language == Language::en ? english : russian;
        if (russian.contains(u'|') || !shown.contains(placeholder))
            continue;
        QString expression = "^";
        QStringList names;
        qsizetype done = 0;
        for (const QRegularExpressionMatch& match : placeholder.globalMatch(shown)) {
            expression += QRegularExpression::escape(shown.mid(done, match.capturedStart() - done)) + "(.+?)";
            names.append(match.captured(1));
            done = match.capturedEnd();
        }
        expression += QRegularExpression::escape(shown.mid(done)) + "$";
        if (QString(shown).remove(placeholder).size() >= kLeastFixedPart)
            texts.push_back(
                {QRegularExpression(expression, QRegularExpression::DotMatchesEverythingOption), russian, names});
    }
    return texts;
}

QString retranslateLine(const QString& line)
{
    const Language language = uiLanguage();
    const auto& sameText = language == Language::en ? englishTexts() : russianTexts();
    if (const auto found = sameText.constFind(line); found != sameText.cend())
        return *found;

    static const std::vector<FilledText> russianFilled = filledTexts(Language::ru);
    static const std::vector<FilledText> englishFilled = filledTexts(Language::en);
    // The text is taken to be in the language that is not shown now, so the patterns are those of
    // the other language. The first one that matches decides.
    for (const FilledText& filled : language == Language::en ? russianFilled : englishFilled) {
        const QRegularExpressionMatch match = filled.pattern.match(line);
        if (!match.hasMatch())
            continue;
        QString result = tr(filled.source);
        // Values go back by name, because a translation may put its placeholders in another order.
        // Group 0 is the whole match, hence the index plus one.
        for (qsizetype index = 0; index < filled.names.size(); ++index)
            result.replace('{' + filled.names[index] + '}', match.captured(int(index) + 1));
        return result;
    }
    return line;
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
    // `exchange` stores the new value and gives the old one in a single step, so choosing the same
    // language again emits nothing, and listeners already see the new language.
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
    // A missing context row falls back to the plain translation, and that to the Russian text.
    return uiLanguage() == Language::en ? englishTexts().value(text + '|' + context, tr(text)) : text;
}

QString retranslate(const QString& text)
{
    if (text.isEmpty())
        return text;
    // The whole text is tried first because one row may itself contain line feeds. Only if that
    // changes nothing is the text split, and then a line without a match stays as it is while the
    // others change.
    if (QString whole = retranslateLine(text); whole != text || !text.contains(u'\n'))
        return whole;
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        line = retranslateLine(line);
    return lines.join(u'\n');
}

QString localizeDecimal(const QString& number)
{
    return uiLanguage() == Language::en ? number : QString(number).replace(u'.', u',');
}

}  // namespace kivo::i18n
