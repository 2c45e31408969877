/*
 * Looks up a TV's code and approves it, on one press or two: when details come back, the first
 * press stops to show them, and the next one with the same code approves.
 */
#include "app/account/pages/tv_sign_in_flow.h"

#include "app/account/invite_code.h"

namespace kivo {

TvSignInFlow::TvSignInFlow(TvPairing& pairing, const std::optional<QString>& linkCode) : pairing_(pairing)
{
    if (linkCode) {
        code_ = formatPairCode(*linkCode);
        approveTvCode(false);
    }
}

void TvSignInFlow::editCode(const QString& text)
{
    code_ = text;
    shownCode_.reset();
    details_.reset();
    setError({});
}

void TvSignInFlow::approveTvCode(bool confirm)
{
    runBusy([this, confirm] { return lookUpAndApprove(confirm); });
}

Task<> TvSignInFlow::lookUpAndApprove(bool confirm)
{
    const auto code = normalizeInviteCode(code_);
    if (!code)
        throw CabinetError(i18n::tr("Код — восемь букв и цифр, например ABCD-EFGH"));

    if (code != shownCode_) {
        details_ = co_await whileOpen(pairing_.cabinetPairInfo(*code));
        // Without details a press goes straight on to approval; a code from a link stops here
        // either way.
        if (details_ || !confirm) {
            shownCode_ = code;
            co_return;
        }
    }
    co_await whileOpen(pairing_.cabinetApprovePair(*code));
    done_ = true;
}

}  // namespace kivo
