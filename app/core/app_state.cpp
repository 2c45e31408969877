/*
 * Holds shared run-time facts and tells the screens about changes, at once or gathered by a timer.
 */
#include "app/core/app_state.h"

#include "app/base/log.h"
#include "app/core/i18n.h"

namespace kivo {

void AppState::notifySoon()
{
    // A running timer is not restarted, so a steady stream of requests cannot put the notification
    // off for ever.
    if (!notifyTimer_.active())
        notifyTimer_.startOnce(100ms, [this] { notify(); });
}

void AppState::notifyNow()
{
    notifyTimer_.stop();
    notify();
}

std::optional<QString> AppState::statusMessage() const
{
    return statusMessage_ ? std::optional(i18n::retranslate(*statusMessage_)) : std::nullopt;
}

void AppState::setStatusMessage(std::optional<QString> text)
{
    statusMessage_ = std::move(text);
    // The previous message's timer must not take the new message away early.
    statusMessageTimer_.stop();
    if (statusMessage_) {
        statusMessageTimer_.startOnce(20s, [this] {
            statusMessage_.reset();
            notify();
        });
    }
}

void AppState::markSettingsLoaded()
{
    settingsLoaded_ = true;
}

void AppState::setWindowShown(bool shown)
{
    if (std::exchange(windowShown_, shown) != shown)
        emit windowShownChanged(shown);
}

void AppState::setBatterySaver(bool on)
{
    // An unchanged value returns here, without a log line or signals.
    if (std::exchange(batterySaver_, on) == on)
        return;
    logLine(on ? "battery saver on (auto)" : "battery saver off (auto)");
    emit batterySaverChanged(on);
    notify();
}

}  // namespace kivo
