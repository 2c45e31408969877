#pragma once

#include "app/account/cabinet/client.h"
#include "app/core/settings.h"

namespace kivo {

class CabinetCalls;

/// One operation's turn with the account's refresh token. The next operation starts when this object is gone, so
/// whoever holds one must not await another.
class CabinetCall {
public:
    /// Trades the refresh token for a new pair, which is the answer. The new refresh token is adopted at once.
    Task<Json> refreshTokens();
    /// Goes on with a token that the cabinet has given in place of the call's, and stores it where that one was.
    void adoptRefreshToken(const QString& token);

    /// Sends with this call's access token, which the first request fetches.
    Task<CabinetAnswer> send(CabinetRequest request);
    /// For polling, where a rotation each time would be wasteful: uses the access token of an earlier such call, and
    /// replaces it once when the cabinet refuses it.
    Task<CabinetAnswer> sendWithLinkAccessToken(CabinetRequest request);

    /// The call's token is still the stored one. A sign-out or a sign-in does not wait for its turn, so ask this
    /// before keeping anything that the call has learnt.
    bool signedIn() const;
    /// The same, or it is still the pending account's.
    bool current() const;

private:
    friend CabinetCalls;

    CabinetCall(CabinetCalls& calls, QString refreshToken, std::shared_ptr<void> turn)
        : calls_(&calls), refreshToken_(std::move(refreshToken)), turn_(std::move(turn))
    {}

    CabinetCalls* calls_;
    QString refreshToken_;
    std::optional<QString> accessToken_;
    std::shared_ptr<void> turn_;
};

/// Runs the operations on the account one at a time, in the order of asking. A refresh token works once, so each of
/// them must begin with the token that the one before it left.
class CabinetCalls {
public:
    CabinetCalls(Settings& settings, CabinetClient& client) : settings_(settings), client_(client) {}

    /// Waits for the turn, and then takes the stored token or else the pending account's. Fails with SignInExpiredError
    /// when there is neither.
    Task<CabinetCall> beginCabinetCall();
    /// A call of one request.
    Task<CabinetAnswer> runCabinetCall(CabinetRequest request);

    /// Whether a call would have a token.
    bool hasAccount() const { return settings_.signedIn() || pendingAccount; }
    void forgetLinkAccessToken() { linkAccessToken_.reset(); }

    /// A sign-in whose subscription refused this device for the device limit. It is never stored; it serves to free a
    /// place and try again.
    std::optional<AccountSession> pendingAccount;

private:
    friend CabinetCall;

    void adoptRotatedRefreshToken(const QString& before, const QString& after);

    Settings& settings_;
    CabinetClient& client_;
    SerialQueue cabinetChain_;
    std::optional<QString> linkAccessToken_;
};

}  // namespace kivo
