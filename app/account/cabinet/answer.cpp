/*
 * Turns an answer of the cabinet into a JSON object or an exception, and reads single members from
 * such objects. The status is judged before the body, and the endpoint's own refusals before the
 * general rules. The readers in field build on each other: they look a member up, convert it, and
 * give none or a fallback when it does not fit, while the required ones throw.
 */
#include "app/account/cabinet/answer.h"

#include "app/base/codecs.h"
#include "app/base/url.h"

#include <cmath>

namespace kivo {
namespace {

// The left text must equal the cabinet's whole message, case and punctuation included. The right
// one is translated only when it is used.
constexpr std::pair<const char*, const char*> kKnownErrors[] = {
    {"Invalid email or password", "Неверная почта или пароль"},
    {"Email already registered", "Эта почта уже зарегистрирована"},
    {"Disposable email addresses are not allowed", "Одноразовые адреса не подходят. Укажите свою постоянную почту"},
    {"Invalid or expired code", "Неверный или устаревший код."},
    {"Too many requests", kTooManyAttempts},
};

std::optional<qint64> parseIntLoose(const Json& value)
{
    // A text is decided here for good: if it holds no integer the result is none, and the number
    // readings below are not tried.
    if (const auto text = json::text(value))
        return parseInteger(text->trimmed());
    if (const auto whole = json::integer(value))
        return whole;
    const auto real = json::number(value);
    // The cast drops the fraction, so 12.7 gives 12 and -12.7 gives -12. Casting a double outside
    // the range of qint64 is undefined, hence the strict bound of 2^63; NaN fails the comparison
    // too.
    return real && std::abs(*real) < 0x1p63 ? std::optional(qint64(*real)) : std::nullopt;
}

}  // namespace

Json readCabinetAnswer(const CabinetAnswer& answer, std::initializer_list<Refusal> refusals)
{
    // The first refusal that lists the status wins, and it may give even 429 a meaning of its own.
    for (const auto& refusal : refusals) {
        if (answer.statusIn(refusal.statuses))
            throw CabinetError(i18n::tr(refusal.text));
    }
    if (answer.status == 429)
        throw CabinetError(i18n::tr(kTooManyAttempts));
    if (answer.status != 200) {
        const QString byStatus = i18n::trArgs("Кабинет ответил ошибкой {code}", {{"code", answer.status}});
        throw CabinetError(cabinetErrorText(answer).value_or(byStatus));
    }

    Json object = answer.parsed();
    // A body that is not JSON has become null in parsed(), so this test refuses it along with
    // arrays and bare values.
    if (!object.is_object())
        throw UnreadableAnswerError();
    return object;
}

std::optional<QString> cabinetErrorText(const CabinetAnswer& answer)
{
    const Json body = answer.parsed();
    // The member comes in two shapes, a text or a list of problems. Of a list only the first is
    // reported: [{"msg": "A"}, {"msg": "B"}] gives "A".
    const auto& problems = json::elements(json::member(body, "detail"));
    return problems.empty() ? field::nonEmptyText(body, "detail") : field::nonEmptyText(problems.front(), "msg");
}

QString cabinetErrorMessage(const CabinetAnswer& answer, const QString& fallback)
{
    const auto said = cabinetErrorText(answer);
    for (const auto& [known, text] : kKnownErrors) {
        if (said == known)
            return i18n::tr(text);
    }
    // With the fallback "Not saved" and the unknown message "Busy" this gives "Not saved: Busy".
    return said ? fallback + ": " + *said : fallback;
}

namespace field {

std::optional<QString> text(const Json& object, std::string_view key)
{
    return json::text(json::member(object, key));
}

std::optional<QString> nonEmptyText(const Json& object, std::string_view key)
{
    const auto value = text(object, key);
    return value && !value->isEmpty() ? value : std::nullopt;
}

std::optional<QString> trimmedText(const Json& object, std::string_view key)
{
    // Unlike nonEmptyText, this treats a text of blanks alone as none.
    const QString value = text(object, key).value_or(QString()).trimmed();
    return value.isEmpty() ? std::nullopt : std::optional(value);
}

QString requiredText(const Json& object, std::string_view key)
{
    if (const auto value = nonEmptyText(object, key))
        return *value;
    throw UnreadableAnswerError();
}

QString requiredLink(const Json& object, std::string_view key, const QString& host)
{
    const auto url = Url::parse(requiredText(object, key));
    // The host must match exactly, so a subdomain is refused as well.
    if (!url || !url->isHttps() || url->host != host)
        throw UnreadableAnswerError();
    return url->toString();
}

std::optional<qint64> looseInteger(const Json& object, std::string_view key)
{
    return parseIntLoose(json::member(object, key));
}

Duration seconds(const Json& object, std::string_view key, Duration fallback)
{
    constexpr qint64 kLongest = std::numeric_limits<qint32>::max();  // So that no deadline overflows.
    const auto count = looseInteger(object, key);
    // A value out of range is clamped and does not bring in the fallback: -5 gives 0 s, and
    // 3000000000 gives 2147483647 s.
    return count ? std::chrono::seconds(std::clamp<qint64>(*count, 0, kLongest)) : fallback;
}

std::optional<Time> time(const Json& object, std::string_view key)
{
    const auto moment = QDateTime::fromString(text(object, key).value_or(QString()), Qt::ISODateWithMs);
    return moment.isValid() ? std::optional(timeFromEpoch(moment.toMSecsSinceEpoch())) : std::nullopt;
}

bool isTrue(const Json& object, std::string_view key)
{
    return json::isTrue(json::member(object, key));
}

bool isFalse(const Json& object, std::string_view key)
{
    // Not the reverse of isTrue: for a missing member both are false.
    return json::boolean(json::member(object, key)) == false;
}

std::optional<QString> telegramName(const Json& user)
{
    const auto username = trimmedText(user, "username");
    // A username of " user1 " gives "@user1"; a blank one falls through to the first name.
    return username ? QString('@' + *username) : trimmedText(user, "first_name");
}

}  // namespace field
}  // namespace kivo
