#pragma once

#include "app/account/pages/page_flow.h"
#include "app/account/tv_pairing.h"

namespace kivo {

/// The dialog that approves a TV's code. Where the cabinet tells which device is asking, the first press only shows it.
class TvSignInFlow : public PageFlow {
public:
    /// A code from a pair link is looked up at once, and never approved without a press.
    explicit TvSignInFlow(TvPairing& pairing, const std::optional<QString>& linkCode = {});

    /// As typed.
    const QString& code() const { return code_; }
    bool lookedUp() const { return shownCode_.has_value(); }
    const std::optional<TvDetails>& details() const { return details_; }
    bool done() const { return done_; }

    void editCode(const QString& text);
    void approveTvCode(bool confirm = true);

private:
    Task<> lookUpAndApprove(bool confirm);

    TvPairing& pairing_;
    QString code_;
    std::optional<QString> shownCode_;
    std::optional<TvDetails> details_;
    bool done_ = false;
};

}  // namespace kivo
