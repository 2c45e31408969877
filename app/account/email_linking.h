#pragma once

#include "app/account/account_watch.h"

namespace kivo {

enum class EmailLinkResult {
    confirm,  ///< A letter is on its way.
    linked,
    otherAccount,  ///< The address is another account's; the two can be merged on the cabinet's site.
};

/// Adds an e-mail address and a password to the signed-in account. Operations fail with CabinetError.
class EmailLinking {
public:
    EmailLinking(Context context, CabinetCalls& calls, AccountWatch& watch)
        : settings_(context.settings), state_(context.state), calls_(calls), watch_(watch)
    {}

    Task<EmailLinkResult> cabinetLinkEmail(QString email, QString password);
    /// False when no letter is needed any more.
    Task<bool> cabinetResendEmail();

private:
    Settings& settings_;
    AppState& state_;
    CabinetCalls& calls_;
    AccountWatch& watch_;
};

}  // namespace kivo
