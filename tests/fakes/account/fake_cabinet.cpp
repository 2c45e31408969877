/*
 * Answers the cabinet's requests on the fake network from a table of canned replies plus a little
 * state: issued tokens, devices and faults. A request passes through serve(), which notes it,
 * applies a fault if one is set, and only then decides whether a token is needed and hands it on.
 * Both answering methods look in the public table first, so a test can override an endpoint by
 * adding an entry. The device list lives in that same table, so adding, renaming or removing a
 * device shows in the next answer.
 */
#include "tests/fakes/account/fake_cabinet.h"

#include "app/base/codecs.h"
#include "app/base/crypto.h"
#include "common/operator_profile.h"
#include "tests/fakes/servers/fake_subscription_host.h"

#include <gcrypt.h>

namespace kivo {
namespace {

using Reply = FakeNetwork::Reply;

// Cuts the device's id out of an endpoint; it must match the paths in the requests.
const QString kDevices = "subscription/devices/";

/// The placeholders are the subscription link, the messenger's host and Google's.
const QString kAnswers = R"({
    "GET subscription": {"has_subscription": true, "subscription": {
        "id": 42, "subscription_url": "%1", "device_limit": 5, "tariff_name": "Family"}},
    "GET subscription/devices": {"devices": [], "device_limit": 5},
    "GET app/devices": {"devices": []},
    "GET auth/me": {"email": "anna@example.test", "email_verified": true, "telegram_id": null},
    "GET app/traffic/days?days=90": {"days": [{"date": "2025-06-15", "bytes": 2147483648}]},
    "GET referral": {"referral_link": "https://example.test/r/anna"},
    "GET referral/terms": {"inviter_bonus_kopeks": 15050, "commission_percent": 20},
    "POST app/invite": {"code": "ABCD-EFGH", "link": "https://example.test/invite/ABCDEFGH"},
    "POST app/invite/redeem": {"grant": "secret-grant"},
    "POST app/pair/info": {"device_model": "BRAVIA", "platform": "Android TV", "os_version": "12"},
    "POST app/pair/approve": {},
    "POST app/telegram/link": {"code": "secret-link", "link": "https://%2/kivo_bot?start=secret-link"},
    "POST app/telegram/link/status": {"state": "wait"},
    "GET auth/merge/m1": {
        "primary": {"id": 1, "email": "anna@example.test"},
        "secondary": {"id": 2, "username": "anna", "subscription": {
            "tariff_name": "Solo", "status": "active", "end_date": "2025-08-01T00:00:00Z"}}},
    "POST auth/email/register": {"message": "Verification email sent"},
    "POST auth/email/resend": {},
    "POST auth/email/register/standalone": {"requires_verification": true},
    "POST auth/email/code/request": {},
    "POST auth/password/forgot": {},
    "POST auth/deeplink/request": {"token": "secret-poll", "bot_username": "kivo_bot"},
    "POST auth/oauth/app/authorize/google": {"poll_token": "secret-poll", "authorize_url": "https://%3/auth"}
})";

// Compared as beginnings of the path. The closing slash in "app/invite/" lets redeeming through
// without a token while "app/invite" itself needs one, and "auth/email/register/standalone" is
// spelled out so that "auth/email/register" stays behind the token.
const QStringList kNeedNoToken = {"auth/refresh",     "auth/logout",    "auth/email/login",
                                  "auth/email/code/", "auth/password/", "auth/email/register/standalone",
                                  "auth/deeplink/",   "auth/oauth/",    "app/invite/",
                                  "app/servers"};

Reply ok(const Json& object)
{
    return {json::encode(object)};
}

Reply refusal(int status, const char* detail)
{
    return {json::encode({{"detail", detail}}), status};
}

// A missing key, or a value that is not text, gives an empty string.
QString textOf(const Json& object, std::string_view key)
{
    return json::text(json::member(object, key)).value_or(QString());
}

// Encrypts for the holder of the device key, with a new sender key each time. The result is Base64
// of the 32-byte sender key, the 12-byte nonce, the encrypted bytes and the 16-byte tag, so n
// bytes grow to n + 60 before encoding. The reader must use the same order of parts and the same
// salt, sender key first.
QString seal(QByteArray bytes, const QByteArray& deviceKey)
{
    const QByteArray secret = randomBytes(32);
    const QByteArray senderKey = x25519PublicKey(secret).value();
    const QByteArray salt = senderKey + deviceKey;
    const QByteArray key = hkdfSha256(x25519(secret, deviceKey).value(), salt, operator_profile::kGrantLabel);
    const QByteArray nonce = randomBytes(12);
    QByteArray tag(16, 0);

    gcry_cipher_hd_t cipher = nullptr;
    gcry_cipher_open(&cipher, GCRY_CIPHER_AES256, GCRY_CIPHER_MODE_GCM, 0);
    gcry_cipher_setkey(cipher, key.data(), key.size());
    gcry_cipher_setiv(cipher, nonce.data(), nonce.size());
    // With no separate input, libgcrypt encrypts in place, which is why bytes is taken by value.
    // The tag can be read only after this step.
    gcry_cipher_encrypt(cipher, bytes.data(), bytes.size(), nullptr, 0);
    gcry_cipher_gettag(cipher, tag.data(), tag.size());
    gcry_cipher_close(cipher);
    return encodeBase64(senderKey + nonce + bytes + tag);
}

}  // namespace

FakeCabinet::FakeCabinet(FakeNetwork& network, const FakeSubscriptionHost& host) : host_(host)
{
    using namespace operator_profile;
    // The three-argument arg() fills all placeholders in one pass, so a percent sign inside the
    // link is not taken for another placeholder. value() requires the table to be valid JSON.
    const Json table = json::parse(kAnswers.arg(host.link(), kMessengerHosts[0], kOauthHost).toUtf8()).value();
    for (const auto& [endpoint, answer] : json::members(table))
        answers.insert(QString::fromStdString(endpoint), answer);
    // The handler keeps this, so the cabinet must stay at its address while the network may still
    // call it. The common delay replaces any that the reply had.
    network.serve(kCabinetHost, [this](const auto& request) {
        Reply reply = serve(request);
        reply.delay = delay;
        return reply;
    });
}

// The refresh token is really issued, so the cabinet will accept it once. The access token issued
// with it is dropped, so the app has to refresh before its first account request. The tariff, the
// limit of 5 and the id 42 repeat the canned answers and must change with them.
void FakeCabinet::signIn(SettingsValues& settings)
{
    settings.subscriptionUrl = host_.link();
    settings.cabinetRefresh = textOf(issueTokens(), "refresh_token");
    settings.account = AccountSession{.subscriptionUrl = host_.link(),
                                      .refreshToken = *settings.cabinetRefresh,
                                      .tariff = "Family",
                                      .deviceLimit = 5,
                                      .devicesUsed = devices().size(),
                                      .emailVerified = true,
                                      .telegramLinked = false,
                                      .email = kEmail,
                                      .subscriptionId = 42};
}

Json FakeCabinet::issueTokens()
{
    // Counting up first makes the first pair end in 1 and keeps every token distinct. Earlier
    // tokens stay valid until they are used or cleared.
    const QString number = QString::number(++issued_);
    return {{"access_token", *accessTokens_.insert("secret-access-" + number)},
            {"refresh_token", *refreshTokens_.insert("secret-refresh-" + number)}};
}

bool FakeCabinet::accepts(const std::optional<QString>& refreshToken) const
{
    return refreshToken && refreshTokens_.contains(*refreshToken);
}

void FakeCabinet::addDevice(const QString& hwid, const QString& model, const QString& platform)
{
    // Duplicates are not looked for: the same hwid added twice is listed twice, and a later change
    // touches the first one.
    devices().push_back(
        {{"hwid", hwid}, {"device_model", model}, {"platform", platform}, {"created_at", "2025-06-15T09:00:00Z"}});
}

void FakeCabinet::reply(const QString& endpoint, int status, const Json& body, int times)
{
    // A null body is sent as no bytes at all, not as the word "null". A new fault replaces the
    // earlier one for the same endpoint.
    faults_.insert(endpoint, {{body.is_null() ? QByteArray() : json::encode(body), status}, times});
}

void FakeCabinet::breakOff(const QString& endpoint, int times)
{
    // Half a status line cannot be read as a reply, so the client sees a broken connection and not
    // an HTTP error.
    faults_.insert(endpoint, {{.rawPieces = {"HTTP/1.1 2"}}, times});
}

Reply FakeCabinet::serve(const FakeNetwork::Request& request)
{
    // "/api/cabinet/auth/refresh" gives "auth/refresh". A query stays in the path, which is why
    // the table has an entry ending in "?days=90".
    const QString path = request.target.section("/api/cabinet/", 1);
    const QString endpoint = request.method + ' ' + path;
    // Noted before anything is decided, so tests also see requests that are refused or broken off.
    // A body that is not JSON is kept as null.
    const Json body = bodies[endpoint] = json::parse(request.body).value_or(Json());
    asked.append(endpoint);

    // Faults come before the token check and before any state changes, so a failed refresh does
    // not spend its token. With times at 2 the endpoint fails twice and then works; starting at -1
    // the count only moves away from 0, so the fault lasts.
    if (const auto fault = faults_.find(endpoint); fault != faults_.end() && fault->times != 0) {
        --fault->times;
        return fault->reply;
    }
    if (std::ranges::any_of(kNeedNoToken, [&](const QString& start) { return path.startsWith(start); }))
        return answerAnyone(endpoint, body);
    // "Bearer secret-access-1" gives "secret-access-1". After expireAccessTokens() the set is
    // empty, so every earlier token gets 401.
    if (!accessTokens_.contains(request.headers.value("authorization").section("Bearer ", 1)))
        return refusal(401, "Invalid or expired token");
    return answerAccount(endpoint, body);
}

Reply FakeCabinet::answerAnyone(const QString& endpoint, const Json& body)
{
    if (answers.contains(endpoint))
        return ok(answers[endpoint]);
    if (endpoint == "POST auth/refresh" || endpoint == "POST auth/logout") {
        // remove() tells whether the token was there, so checking and spending are one step and a
        // second use gets 401.
        if (!refreshTokens_.remove(textOf(body, "refresh_token")))
            return refusal(401, "Invalid refresh token");
        return ok(endpoint.endsWith("refresh") ? issueTokens() : Json::object());
    }
    // Polling is answered with 202 until the test sets confirmed; after that it falls through to
    // the sign-in below.
    if (endpoint.endsWith("/poll") && !confirmed)
        return {.status = 202};
    // Whatever is left under auth/ is a completed sign-in. The refresh, the logout and the
    // unconfirmed poll must be handled above, or they would get tokens here.
    if (endpoint.startsWith("POST auth/"))
        return ok(issueTokens());
    if (endpoint == "POST app/servers") {
        const Json list{{"status", 200}, {"body", host_.links.join('\n')}};
        // The list is sealed for the key sent with the latest redeem request, so an invite must
        // have been redeemed first.
        const auto deviceKey = decodeBase64(textOf(bodies["POST app/invite/redeem"], "device_key"));
        return ok({{"sealed", seal(json::encode(list), deviceKey.value())}});
    }
    return refusal(404, "Not Found");
}

Reply FakeCabinet::answerAccount(const QString& endpoint, const Json& body)
{
    if (answers.contains(endpoint))
        return ok(answers[endpoint]);
    if (endpoint == "POST auth/merge/m1") {
        // A merge ends the older refresh tokens, so the app must store the new pair from this
        // answer. The profile shows the Telegram link from now on.
        refreshTokens_.clear();
        answers["GET auth/me"]["telegram_id"] = 7;
        Json merged = issueTokens();
        merged["success"] = true;
        return ok(merged);
    }

    // "DELETE subscription/devices/phone" gives "phone", and anything after a further slash is cut
    // off. Decoding comes last, so an encoded slash inside an id does not split it.
    const auto hwid = percentDecode(endpoint.section(kDevices, 1).section(u'/', 0, 0));
    const auto device = std::find_if(devices().begin(), devices().end(),
                                     [&](const Json& entry) { return textOf(entry, "hwid") == hwid; });
    if (device == devices().end())
        return refusal(404, "Not Found");
    // Any other method counts as a rename and needs "name" in its body.
    if (endpoint.startsWith("DELETE"))
        devices().erase(device);
    else
        (*device)["local_name"] = body.at("name");
    return ok(Json::object());
}

}  // namespace kivo
