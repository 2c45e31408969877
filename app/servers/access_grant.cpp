/*
 * Turns the cabinet's answer to a grant into a server list. The outer JSON carries either a
 * refusal or a sealed box; the box is opened with the device's private key and holds a second JSON
 * with the status, headers and body of a subscription answer, which then takes the usual path
 * through `readSubscriptionAnswer`. The key must be the one that `ensureDeviceKey` stored, since a
 * box sealed for another key does not open.
 */
#include "app/servers/access_grant.h"

#include "app/base/codecs.h"
#include "app/base/crypto.h"
#include "app/core/i18n.h"
#include "app/servers/subscription_answer.h"
#include "common/operator_profile.h"

#include <cmath>

namespace kivo {
namespace {

// A sealed box is the sender's public key, a nonce, and AES-256-GCM ciphertext with its tag.
constexpr qsizetype kKeySize = 32;
constexpr qsizetype kNonceSize = 12;
constexpr qsizetype kTagSize = 16;

std::optional<QByteArray> openSealedAnswer(const QString& sealed, const QString& deviceKey)
{
    const QByteArray box = decodeBase64(sealed).value_or("");
    // At least 32 + 12 + 16 = 60 bytes, so that the slices below stay in range. Text that is not
    // Base64 has become an empty box and ends here too.
    if (box.size() < kKeySize + kNonceSize + kTagSize)
        return std::nullopt;

    const QByteArray senderKey = box.first(kKeySize);
    const QByteArray privateKey = decodeBase64(deviceKey).value_or("");
    const auto publicKey = x25519PublicKey(privateKey);
    const auto secret = x25519(privateKey, senderKey);
    if (!publicKey || !secret)
        return std::nullopt;

    // The sender's key comes first: the sealing side must join the two in the same order, or the
    // derived keys differ and the box does not open.
    const QByteArray salt = senderKey + *publicKey;
    const QByteArray messageKey = hkdfSha256(*secret, salt, operator_profile::kGrantLabel);
    return aesGcmOpen(messageKey, box.sliced(kKeySize, kNonceSize), box.sliced(kKeySize + kNonceSize));
}

[[noreturn]] void throwRefusal(int status, const std::optional<QString>& detail)
{
    if (status == 403 && detail == "Access revoked")
        throw AccessRevokedError(i18n::tr("Доступ по приглашению больше не действует. Попросите новый код."));
    if (status == 401 && detail == "Invalid grant")
        throw UnknownGrantError(
            i18n::tr("Сервер не узнал это устройство. Серверы пока работают, но не обновляются: добавьте подписку ещё "
                     "раз кнопкой на странице подключения в личном кабинете или по новому коду приглашения."));
    throw statusError(status);
}

// The bound keeps the conversion defined, as a double beyond the range of qint64 has no valid
// result. A missing or huge number gives 0, and a fraction is cut off: 200.7 gives 200.
qint64 innerStatus(const Json& value)
{
    constexpr double kLargest = 1e15;
    const double number = json::number(value).value_or(0);
    return std::abs(number) < kLargest ? qint64(number) : 0;
}

}  // namespace

Url cabinetApiRoot()
{
    return {.scheme = "https", .host = operator_profile::kCabinetHost, .path = "/api/cabinet/"};
}

QString ensureDeviceKey(Settings& settings)
{
    // An existing key is never replaced, because boxes sealed for it could no longer be opened.
    if (settings.deviceKey.value_or("").isEmpty()) {
        settings.deviceKey = encodeBase64(randomBytes(kKeySize));
        settings.save();
    }
    return *settings.deviceKey;
}

GrantedList readGrantAnswer(const GrantAnswer& answer, const QString& deviceKey)
{
    // A body that is not JSON becomes null rather than an error, so that the status still decides
    // what is thrown.
    const Json outer = json::parse(answer.body.toUtf8()).value_or(nullptr);
    if (answer.status != 200)
        throwRefusal(answer.status, json::text(json::member(outer, "detail")));

    const auto opened = openSealedAnswer(json::text(json::member(outer, "sealed")).value_or(""), deviceKey);
    const Json inner = json::parse(opened.value_or("")).value_or(nullptr);
    if (!inner.is_object())
        throw SubscriptionError(i18n::tr("Не удалось прочитать ответ сервера. Обновите приложение."));

    // A header may be a plain value or a list of values, of which the first counts.
    const auto header = [&](const char* name) {
        const Json& value = json::member(json::member(inner, "headers"), name);
        return json::text(value.is_array() && !value.empty() ? value.front() : value);
    };
    const QString body = json::text(json::member(inner, "body")).value_or("");
    return {readSubscriptionAnswer(body, header, innerStatus(json::member(inner, "status"))),
            json::text(json::member(inner, "json"))};
}

}  // namespace kivo
