#pragma once

#include "app/core/settings.h"

namespace kivo {

enum class LinkKind { email, telegram };

/// What the user should be reminded to link to the account; none while the reminder is snoozed, or when the cabinet
/// has not said that something is missing.
std::optional<LinkKind> linkReminderKind(const SettingsValues& settings);

/// Hides the reminder for a week, also across restarts.
void snoozeLinkReminder(Settings& settings);

}  // namespace kivo
