#pragma once

#include "app/base/clock.h"

#include <QObject>

namespace kivo {

/// The app's one change notifier, and the few run-time facts that every layer reads. Whoever changes something that a
/// screen shows calls `notify`; the screens then read what they need.
class AppState : public QObject {
    Q_OBJECT

public:
    void notify() { emit changed(); }
    /// For changes that come in bursts: one `notify`, 100 ms after the first request.
    void notifySoon();
    /// Ends a burst: notifies at once in place of a pending `notifySoon`.
    void notifyNow();

    /// A line under the connection's status, in the UI language of now. It goes after 20 s.
    std::optional<QString> statusMessage() const;
    /// The caller notifies.
    void setStatusMessage(std::optional<QString> text);

    /// The settings have been read, and what the previous run left behind is cleaned up.
    bool settingsLoaded() const { return settingsLoaded_; }
    void markSettingsLoaded();

    bool windowShown() const { return windowShown_; }
    void setWindowShown(bool shown);

    bool batterySaver() const { return batterySaver_; }
    void setBatterySaver(bool on);

signals:
    void changed();
    void windowShownChanged(bool shown);
    void batterySaverChanged(bool on);
    /// Something other than its switch, such as the settings reset, has set the autostart.
    void autostartChanged();
    /// Another instance has been started to take over. The shell ends this one.
    void quitRequested();

private:
    std::optional<QString> statusMessage_;
    bool settingsLoaded_ = false;
    bool windowShown_ = true;
    bool batterySaver_ = false;
    Timer statusMessageTimer_;
    Timer notifyTimer_;
};

}  // namespace kivo
