#pragma once

#include "app/account/cabinet/client.h"
#include "app/model/account.h"

namespace kivo {

/// Asks the cabinet about the account that a pair of tokens belongs to. Fails with CabinetError unless the account has
/// a subscription with a link; the device count and the e-mail and Telegram state may stay unknown.
Task<AccountSession> readSession(CabinetClient& client, Json tokens);

/// The fresh session, with what the cabinet did not tell this time taken from the old one.
AccountSession mergeAccountSession(AccountSession fresh, const std::optional<AccountSession>& old);

}  // namespace kivo
