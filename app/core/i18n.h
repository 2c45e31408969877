#pragma once

#include <QObject>
#include <QString>

#include <concepts>
#include <initializer_list>

/// The app is written in Russian; translations.tsv holds the English of every text. Always call these by their
/// qualified names: inside a QObject the bare one is Qt's.
namespace kivo::i18n {

enum class Language { ru, en };

/// Russian for a locale name that begins with "ru", "be", "uk" or "kk".
Language systemLanguage(const QString& localeName);

Language uiLanguage();
void setUiLanguage(Language language);

class LanguageNotifier : public QObject {
    Q_OBJECT

signals:
    void changed();
};

/// Tells the views when `uiLanguage` has changed.
LanguageNotifier& languageNotifier();

/// The value of one "{name}" in a text. It is inserted as it is, untranslated.
struct Placeholder {
    Placeholder(const char* name, QString value) : name(name), value(std::move(value)) {}
    Placeholder(const char* name, std::integral auto number) : name(name), value(QString::number(number)) {}

    const char* name;
    QString value;
};

/// The text in the UI language; one that the table lacks stays Russian.
QString tr(const QString& text);
/// `tr`, then each placeholder filled in turn: trArgs("Подключено {n} из {limit}", {{"n", 2}, {"limit", 5}}).
QString trArgs(const QString& text, std::initializer_list<Placeholder> values);
/// For a word with two translations; the context picks one and is never shown.
QString trCtx(const QString& text, const QString& context);
/// A text that `tr` or `trArgs` made before the language changed, line by line in the UI language now; any other
/// text as it is. Messages kept for a while, such as errors, pass through it when they are shown.
QString retranslate(const QString& text);

/// "12.5" as the UI language writes it.
QString localizeDecimal(const QString& number);

}  // namespace kivo::i18n
