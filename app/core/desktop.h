#pragma once

#include "app/base/url.h"
#include "app/core/app_state.h"
#include "app/core/folders.h"
#include "app/platform/platform.h"

namespace kivo {

/// What the app tells the operator's servers about this computer.
struct DeviceIdentity {
    QString hwid;  ///< 32 hexadecimal digits; the machine's own id cannot be had from them.
    QString platform;
    QString osVersion;
    QString deviceModel;
};

/// The link that opens a public Telegram name in the Telegram app; none for any other address.
std::optional<QString> telegramAppLink(const Url& url);

/// The app's dealings with the Windows desktop: links, notifications, and who and what runs here.
class Desktop {
public:
    Desktop(Platform platform, const Folders& folders, const AppState& state)
        : platform_(platform), folders_(folders), state_(state)
    {}

    /// Opens an https link in the browser, or in Telegram when it is one of its own; ignores anything else.
    /// Fails with ProcessError.
    Task<> openUrl(QString link);
    /// `openUrl` for a tap on a link: a failure is only logged.
    void openLinkText(const QString& link);
    /// Opens a new letter in the mail program. A failure is only logged.
    void composeMail(const QString& subject, const QString& body);

    /// Makes "kivo:" links open this program for the current user.
    void registerUrlScheme();

    /// A notification whose click opens the window. It replaces the one with the same tag. Never fails.
    Task<> showDesktopNotification(QString text, QString tag);
    /// Tells of a connection event when the window is not there to show it.
    void notifyVpnEvent(const QString& text);

    /// Read once. Throws Error with a text for the user; the next call then tries again.
    const DeviceIdentity& deviceIdentity();

    /// The file names of the running programs, with repeats; none when they cannot be had.
    Task<QStringList> listRunningProcessNames();

private:
    Platform platform_;
    const Folders& folders_;
    const AppState& state_;
    std::optional<DeviceIdentity> identity_;
};

}  // namespace kivo
