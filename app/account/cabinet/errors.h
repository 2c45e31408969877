#pragma once

#include "app/base/error.h"
#include "app/core/i18n.h"

namespace kivo {

/// The failure of an account operation. Its text is for the user: translated, or the cabinet's own.
class CabinetError : public Error {
public:
    using Error::Error;
};

/// No answer arrived, on any route.
struct CabinetOfflineError : CabinetError {
    CabinetOfflineError()
        : CabinetError(i18n::tr("Нет связи с личным кабинетом. Проверьте интернет и попробуйте ещё раз."))
    {}
};

struct UnreadableAnswerError : CabinetError {
    UnreadableAnswerError() : CabinetError(i18n::tr("Кабинет прислал непонятный ответ")) {}
};

/// The cabinet no longer takes the refresh token, or there is none.
struct SignInExpiredError : CabinetError {
    SignInExpiredError() : CabinetError(i18n::tr("Вход в личный кабинет устарел. Войдите заново.")) {}
};

struct CodeSignInUnavailableError : CabinetError {
    CodeSignInUnavailableError() : CabinetError(i18n::tr("Вход по коду сейчас недоступен. Войдите с паролем.")) {}
};

struct GoogleInAppUnavailableError : CabinetError {
    GoogleInAppUnavailableError()
        : CabinetError(i18n::tr(
              "Вход через Google из приложения сейчас недоступен. Открыли личный кабинет в браузере — войдите там."))
    {}
};

struct TvCodeInvalidError : CabinetError {
    TvCodeInvalidError()
        : CabinetError(i18n::tr("Код не подошёл или его срок вышел. Проверьте код на экране телевизора."))
    {}
};

struct PairingUnavailableError : CabinetError {
    PairingUnavailableError() : CabinetError(i18n::tr("Вход с телефона пока недоступен. Введите код приглашения.")) {}
};

/// The time for linking Telegram, or for the merge that it led to, is over.
struct LinkExpiredError : CabinetError {
    LinkExpiredError() : CabinetError(i18n::tr("Время на привязку вышло. Попробуйте ещё раз.")) {}
};

struct TelegramAlreadyLinkedError : CabinetError {
    TelegramAlreadyLinkedError() : CabinetError(i18n::tr("Telegram уже привязан к аккаунту")) {}
};

struct TrafficDaysUnavailableError : CabinetError {
    TrafficDaysUnavailableError() : CabinetError(i18n::tr("Статистика по дням пока недоступна")) {}
};

}  // namespace kivo
