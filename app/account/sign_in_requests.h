#pragma once

// The cabinet's ways to sign in. They need no account, and fail with CabinetError. E-mail addresses and codes are sent
// as they are given.

#include "app/account/cabinet/client.h"
#include "app/model/account.h"

namespace kivo {

inline constexpr char kConfirmationTimedOut[] = "Время на подтверждение вышло. Попробуйте ещё раз.";

Task<AccountSession> signInEmail(CabinetClient& client, QString email, QString password);
/// Whether a letter must be confirmed before the new account can sign in.
Task<bool> registerStandalone(CabinetClient& client, QString email, QString password);
Task<> forgotPassword(CabinetClient& client, QString email);

/// How long until another code may be asked for.
Task<Duration> sendSignInCode(CabinetClient& client, QString email);
Task<AccountSession> verifySignInCode(CabinetClient& client, QString email, QString code);

/// A sign-in that the user confirms in another program, behind `link`.
struct OutsideSignIn {
    QString pollToken;
    QString link;
    Duration timeToLive;
};

// A poll gives none while the user has not confirmed.
Task<OutsideSignIn> startDeeplinkSignIn(CabinetClient& client);
Task<std::optional<AccountSession>> pollDeeplinkSignIn(CabinetClient& client, OutsideSignIn start);
Task<OutsideSignIn> startGoogleSignIn(CabinetClient& client);
Task<std::optional<AccountSession>> pollGoogleSignIn(CabinetClient& client, OutsideSignIn start);

}  // namespace kivo
