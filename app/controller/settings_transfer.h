#pragma once

// Replacing many settings at once while the app runs.

#include "app/controller/app_controller.h"

namespace kivo {

/// Takes the chosen sections of an exported file; new split-tunnelling settings reach a live connection. False, with
/// nothing changed, when the file holds none of them or is malformed.
bool importSettingsSections(AppController& app, const Json& file, const QStringList& chosen);

enum class AccountOnReset { keep, signOut };

/// Disconnects and returns the preferences, the choice of server and the autostart to their defaults. The subscription
/// stays with the account.
Task<> resetSettings(AppController& app, AccountOnReset account);

}  // namespace kivo
