/*
 * Exchanges invite codes for grants and puts new subscriptions in place. `redeemInvite` gets a
 * grant from the cabinet, `applyGrant` sets it as the subscription link, leaves the account and
 * renews the VPN connection where needed. `replaceSubscription` does the same for a plain link.
 * Fingerprints tell whether a new grant belongs to the subscription already in use. Each wait can
 * be overtaken by a newer link request, so the code asks `superseded` before it goes on.
 */
#include "app/account/grants.h"

#include "app/account/invite_code.h"
#include "app/base/codecs.h"
#include "app/base/crypto.h"
#include "app/servers/access_grant.h"

namespace kivo {
namespace {

constexpr int kGrantTries = 3;
constexpr Duration kGrantRetryDelay = 2s;
// A SHA-256 in hex: 32 bytes, two digits each.
constexpr qsizetype kFingerprintLength = 64;
constexpr char kCodeRefused[] =
    "Код не подошёл или его срок вышел. Откройте страницу подключения ещё раз или попросите новый код.";

/// The public half of the device key, for which the cabinet will seal its answers.
QString deviceKeyProof(const QString& deviceKey)
{
    if (const auto publicKey = x25519PublicKey(decodeBase64(deviceKey).value_or(QByteArray())))
        return encodeBase64(*publicKey);
    throw CabinetError(i18n::tr("Не удалось определить идентификатор устройства"));
}

}  // namespace

std::optional<QString> grantFingerprintOf(const QString& link)
{
    const auto url = Url::parse(link.trimmed());
    // A grant link has no fingerprint of its own here; `grantFingerprint` takes the stored one for
    // it.
    if (!url || link.trimmed().startsWith(kGrantPrefix))
        return std::nullopt;
    // Empty parts are skipped, so "/sub/abc/" and "/sub/abc" both give "abc".
    const QString segment = url->path.section(u'/', -1, -1, QString::SectionSkipEmpty);
    if (segment.isEmpty())
        return std::nullopt;
    // Decoded before hashing, so that "a%62c" and "abc" have the same fingerprint. A segment that
    // cannot be decoded is hashed as it stands.
    return encodeHex(sha256(percentDecode(segment).value_or(segment).toUtf8()));
}

Grants::Grants(Context context, CabinetClient& client, Account& account, Subscription& subscription, VpnControl& vpn)
    : context_(context), client_(client), account_(account), subscription_(subscription), vpn_(vpn)
{}

Task<std::optional<QString>> Grants::resolveInviteCode(QString text)
{
    const auto code = normalizeInviteCode(text);
    if (!code)
        co_return std::nullopt;
    // A failed check and a refused code both end as none; the caller cannot tell them apart.
    const auto answer = co_await orNone(client_.send(CabinetRequest::post("app/invite/check", {{"code", *code}})));
    if (!answer || answer->status != 200)
        co_return std::nullopt;
    const auto fingerprint = field::text(answer->parsed(), "subscription");
    co_return fingerprint && fingerprint->size() == kFingerprintLength ? fingerprint : std::nullopt;
}

std::optional<QString> Grants::grantFingerprint() const
{
    const Settings& settings = context_.settings;
    return settings.usesGrant() ? settings.grantFingerprintValue
                                : grantFingerprintOf(settings.subscriptionUrl.value_or(QString()));
}

Task<bool> Grants::redeemInvite(QString text, std::optional<QString> fingerprint)
{
    const auto code = normalizeInviteCode(text);
    if (!code) {
        context_.state.setStatusMessage(i18n::tr("Это не похоже на код приглашения"));
        context_.state.notify();
        co_return false;
    }

    // Begun before the code is sent, so that a newer request made during the wait is noticed.
    const auto request = subscription_.beginNewLink();
    QString grant;
    try {
        grant = co_await redeemInviteCode(*code);
    } catch (const Error& error) {
        // An overtaken request keeps its error to itself, so as not to overwrite the state of the
        // newer one.
        if (!request.superseded())
            subscription_.failNewLink(error.text());
        co_return false;
    }
    if (request.superseded())
        co_return false;
    co_return co_await applyGrant(grant, fingerprint);
}

Task<LinkOutcome> Grants::replaceSubscription(QString url)
{
    // The link already in use is only refreshed: the user stays signed in and the VPN is not
    // reconnected.
    if (url.trimmed() == context_.settings.subscriptionUrl) {
        co_await subscription_.refreshSubscription();
        co_return LinkOutcome::applied;
    }

    const LinkOutcome outcome = co_await subscription_.setSubscriptionLink(url);
    if (outcome == LinkOutcome::applied) {
        // Only after the link is applied, so a failed one leaves the account as it was.
        co_await account_.leaveAccount();
        co_await reconnectAfterGrant();
    }
    co_return outcome;
}

Task<> Grants::reconnectAfterGrant()
{
    // A steady connection is moved over. One that is still connecting or already reconnecting is
    // ended instead, and with the VPN off nothing happens.
    if (vpn_.status() == VpnStatus::connected && !vpn_.reconnecting())
        vpn_.reconnectElsewhere();
    else if (vpn_.status() != VpnStatus::disconnected)
        co_await vpn_.disconnect();
}

Task<QString> Grants::redeemInviteCode(QString code)
{
    const QString hwid = context_.desktop.deviceIdentity().hwid;
    const QString proof = deviceKeyProof(ensureDeviceKey(context_.settings));
    const auto answer = co_await client_.send(
        CabinetRequest::post("app/invite/redeem", {{"code", code}, {"hwid", hwid}, {"device_key", proof}}));
    co_return field::requiredText(readCabinetAnswer(answer, {{{401, 404}, kCodeRefused}}), "grant");
}

Task<bool> Grants::applyGrant(QString grant, std::optional<QString> fingerprint)
{
    // Must be worked out before the link is set, because `grantFingerprint` reads the settings
    // that the steps below replace.
    const bool sameSubscription = fingerprint && fingerprint == grantFingerprint();
    if (!co_await setGrantLink(kGrantPrefix.toString() + grant))
        co_return false;

    context_.settings.grantFingerprintValue = fingerprint;
    co_await account_.leaveAccount();
    // A new grant for the same subscription leaves the running connection alone. Without a
    // fingerprint the subscription counts as another one.
    if (!sameSubscription)
        co_await reconnectAfterGrant();
    co_return true;
}

/// More than one try, because the code is used up by now.
Task<bool> Grants::setGrantLink(QString link)
{
    // Three tries with two pauses of 2 seconds, so at most 4 seconds are spent waiting between
    // them.
    for (int attempt = 1;; ++attempt) {
        const LinkOutcome outcome = co_await subscription_.setSubscriptionLink(link);
        // Only a plain failure is tried again; a reached device limit ends the loop at once.
        if (outcome != LinkOutcome::failed || attempt == kGrantTries || subscription_.deviceLimitReached())
            co_return outcome == LinkOutcome::applied;

        // Opens a request for the pause as well, so that a link set by the user meanwhile stops
        // the next try.
        const auto request = subscription_.beginNewLink();
        co_await delay(kGrantRetryDelay);
        if (request.superseded())
            co_return false;
    }
}

}  // namespace kivo
