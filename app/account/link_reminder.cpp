/*
 * Picks at most one missing link to remind of, e-mail before Telegram, and postpones the next
 * reminder.
 */
#include "app/account/link_reminder.h"

namespace kivo {

std::optional<LinkKind> linkReminderKind(const SettingsValues& settings)
{
    if (!settings.account || now() < settings.linkReminderHidden)
        return std::nullopt;
    // Compared with false, not negated, so that an unknown state brings no reminder.
    if (settings.account->emailVerified == false)
        return LinkKind::email;
    if (settings.account->telegramLinked == false)
        return LinkKind::telegram;
    return std::nullopt;
}

void snoozeLinkReminder(Settings& settings)
{
    settings.set(&Settings::linkReminderHidden, now() + std::chrono::weeks(1));
}

}  // namespace kivo
