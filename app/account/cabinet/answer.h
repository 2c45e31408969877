#pragma once

// How the cabinet's answers are read: what a status means, and the loose types of its members.

#include "app/account/cabinet/errors.h"
#include "app/base/clock.h"
#include "app/base/json.h"

#include <QList>

namespace kivo {

struct CabinetAnswer {
    int status = 0;
    QByteArray body;  ///< Valid UTF-8.

    bool statusIn(const QList<int>& statuses) const { return statuses.contains(status); }
    /// Null when the body is not JSON.
    Json parsed() const { return json::parse(body).value_or(Json()); }
};

/// Statuses to which one endpoint gives a meaning of its own, and the text for them, not yet translated.
struct Refusal {
    QList<int> statuses;
    const char* text;
};

inline constexpr char kTooManyAttempts[] = "Слишком много попыток. Подождите минуту.";
inline constexpr char kBadNewCredentials[] = "Проверьте адрес почты и пароль: в пароле не меньше 8 символов";

/// The object of a 200 answer. Anything else throws CabinetError: with a refusal's text, the cabinet's own, or one that
/// names the status.
Json readCabinetAnswer(const CabinetAnswer& answer, std::initializer_list<Refusal> refusals = {});

/// What the cabinet says went wrong, in its own words.
std::optional<QString> cabinetErrorText(const CabinetAnswer& answer);
/// The translation of a known `cabinetErrorText`, else the fallback followed by whatever the cabinet said.
QString cabinetErrorMessage(const CabinetAnswer& answer, const QString& fallback);

/// The members of the cabinet's objects. A missing one, or one of another kind, is none.
namespace field {

std::optional<QString> text(const Json& object, std::string_view key);
std::optional<QString> nonEmptyText(const Json& object, std::string_view key);
/// Without surrounding blanks, and none when nothing is left.
std::optional<QString> trimmedText(const Json& object, std::string_view key);
/// Throws UnreadableAnswerError for a text that is missing or empty.
QString requiredText(const Json& object, std::string_view key);
/// The same unless it is an https link on this host.
QString requiredLink(const Json& object, std::string_view key, const QString& host);
/// A number's whole part, or a text that holds an integer.
std::optional<qint64> looseInteger(const Json& object, std::string_view key);
Duration seconds(const Json& object, std::string_view key, Duration fallback);
/// ISO 8601; without a zone it is local time.
std::optional<Time> time(const Json& object, std::string_view key);
bool isTrue(const Json& object, std::string_view key);
bool isFalse(const Json& object, std::string_view key);
/// How a user is known in Telegram: "@" and the "username", else the "first_name".
std::optional<QString> telegramName(const Json& user);

}  // namespace field
}  // namespace kivo
