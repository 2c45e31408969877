/*
 * Shows a desktop notification when a subscription is about to expire, once for each count of days
 * left.
 */
#include "app/servers/expiry_notice.h"

namespace kivo {
namespace {

/// By the whole days that are left.
constexpr const char* kFirstLines[] = {
    "Подписка истекает меньше чем через сутки",
    "Подписка истекает через 1 день!",
    "Подписка истекает через 2 дня",
    "Подписка истекает через 3 дня",
};

}  // namespace

void notifyExpirySoon(Context context, std::optional<Time> expiry)
{
    const Duration left = expiry ? *expiry - now() : 0ms;
    const qint64 days = left / 24h;
    // Division rounds down: 30 hours left give 1 day. An unknown expiry counts as 0 ms and stays
    // silent, as do four days or more.
    if (left <= 0ms || days >= std::ssize(kFirstLines))
        return;

    // Holds the expiry too, so a renewed subscription is announced afresh.
    const QString mark = QString("%1:%2").arg(epochMilliseconds(*expiry) / 1000).arg(days);
    if (std::exchange(context.settings.expiryNotified, mark) == mark)
        return;
    context.settings.save();
    const QString text = i18n::tr(kFirstLines[days]) + '\n' + i18n::tr("Продлите её в личном кабинете или боте.");
    spawn(context.desktop.showDesktopNotification(text, "expiry"));
}

}  // namespace kivo
