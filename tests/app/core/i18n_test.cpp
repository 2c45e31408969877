/*
 * Builds messages in one interface language, switches to the other and checks that retranslate
 * recognises the finished text, with its filled-in values. The language is global, so each switch
 * acts on every call after it.
 */
#include "app/core/i18n.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

TEST(Retranslate, KeptMessagesFollowTheLanguageAndOtherTextsStayAsTheyAre)
{
    i18n::setUiLanguage(i18n::Language::ru);
    const QString plain = i18n::tr("Неверная почта или пароль");
    const QString filled = i18n::trArgs("Кабинет ответил ошибкой {code}", {{"code", 500}});
    // Two messages joined by a newline, one of them with a value, must each be recognised on their
    // own.
    const QString lines =
        i18n::trArgs("Мы отправили письмо на {email}. Откройте ссылку из письма, затем нажмите «Войти».",
                     {{"email", "anna@example.test"}}) +
        "\n" + plain;

    i18n::setUiLanguage(i18n::Language::en);
    EXPECT_EQ(i18n::retranslate(plain), "Wrong email or password");
    EXPECT_EQ(i18n::retranslate(filled), "The account service returned error 500");
    EXPECT_EQ(i18n::retranslate(lines),
              "We sent an email to anna@example.test. Open the link in it, then press “Sign in”.\n"
              "Wrong email or password");
    // A second pass must change nothing, whether the text is null, never came from a translation
    // or has just been translated.
    for (const QString& other : {QString(), QString("Амстердам: 502"), QString("Family · 3 of 5"), filled})
        EXPECT_EQ(i18n::retranslate(i18n::retranslate(other)), i18n::retranslate(other)) << other.toStdString();
    EXPECT_EQ(i18n::retranslate("Амстердам: 502"), "Амстердам: 502");

    i18n::setUiLanguage(i18n::Language::ru);
    EXPECT_EQ(i18n::retranslate("The account service returned error 500"), filled);
    EXPECT_EQ(i18n::retranslate(plain), plain);
}

}  // namespace
}  // namespace kivo
