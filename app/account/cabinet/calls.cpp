/*
 * Sends requests for the account one operation at a time, and keeps the rotating refresh token
 * right wherever it is held. beginCabinetCall queues for a turn and returns a CabinetCall, whose
 * lifetime is that turn. The call fetches an access token when it first needs one and writes each
 * new refresh token back. Ownership is judged by comparing tokens, so a call whose account has
 * been replaced leaves the newer one alone.
 */
#include "app/account/cabinet/calls.h"

namespace kivo {
namespace {

/// A bare 401 or 403 may come from something on the way, and must not sign the user out.
bool isSignInRejected(const CabinetAnswer& answer)
{
    return answer.statusIn({401, 403}) && cabinetErrorText(answer);
}

}  // namespace

Task<Json> CabinetCall::refreshTokens()
{
    const auto answer =
        co_await calls_->client_.send(CabinetRequest::post("auth/refresh", {{"refresh_token", refreshToken_}}));
    if (isSignInRejected(answer))
        throw SignInExpiredError();

    const Json tokens = readCabinetAnswer(answer);
    // Stored before the access token is read. The old token is spent by now, so if the next line
    // throws, the new one must already be kept.
    adoptRefreshToken(field::requiredText(tokens, "refresh_token"));
    accessToken_ = field::requiredText(tokens, "access_token");
    co_return tokens;
}

void CabinetCall::adoptRefreshToken(const QString& token)
{
    calls_->adoptRotatedRefreshToken(std::exchange(refreshToken_, token), token);
}

Task<CabinetAnswer> CabinetCall::send(CabinetRequest request)
{
    if (!accessToken_)
        co_await refreshTokens();
    co_return co_await calls_->client_.send(request, accessToken_);
}

Task<CabinetAnswer> CabinetCall::sendWithLinkAccessToken(CabinetRequest request)
{
    accessToken_ = calls_->linkAccessToken_;
    CabinetAnswer answer = co_await send(request);
    // A refused token is replaced once; a second 401 goes back to the caller. Without a stored
    // token, the first send has already fetched a fresh one.
    if (answer.status == 401) {
        co_await refreshTokens();
        answer = co_await send(request);
    }
    // A sign-out or another sign-in may have come during the requests, and this token must not be
    // left for the next account.
    if (current())
        calls_->linkAccessToken_ = accessToken_;
    co_return answer;
}

bool CabinetCall::signedIn() const
{
    return calls_->settings_.cabinetRefresh == refreshToken_;
}

bool CabinetCall::current() const
{
    return signedIn() || (calls_->pendingAccount && calls_->pendingAccount->refreshToken == refreshToken_);
}

Task<CabinetCall> CabinetCalls::beginCabinetCall()
{
    const Promise<> begun;
    const Promise<> ended;
    // A shared_ptr made with a deleter runs it even for a null pointer. The turn thus ends when
    // its last owner goes, also when this function throws below.
    std::shared_ptr<void> turn(nullptr, [ended](void*) { ended.resolve(); });
    spawn(cabinetChain_.run([begun, ended] {
        begun.resolve();
        return ended.wait();
    }));

    co_await begun.wait();
    // Looked up only after the turn has come, since the operation before may have rotated the
    // token or ended the sign-in.
    if (!hasAccount())
        throw SignInExpiredError();
    const QString token = settings_.signedIn() ? *settings_.cabinetRefresh : pendingAccount->refreshToken;
    co_return CabinetCall(*this, token, std::move(turn));
}

Task<CabinetAnswer> CabinetCalls::runCabinetCall(CabinetRequest request)
{
    auto call = co_await beginCabinetCall();
    co_return co_await call.send(std::move(request));
}

void CabinetCalls::adoptRotatedRefreshToken(const QString& before, const QString& after)
{
    // The old token tells whose rotation this is. If neither place holds it any more, the new
    // token is dropped, as its account is no longer in use here.
    if (settings_.cabinetRefresh == before) {
        settings_.cabinetRefresh = after;
        if (settings_.account)
            settings_.account->refreshToken = after;
        settings_.save();
    } else if (pendingAccount && pendingAccount->refreshToken == before) {
        pendingAccount->refreshToken = after;
    }
}

}  // namespace kivo
