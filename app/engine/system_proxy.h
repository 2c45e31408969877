#pragma once

#include "app/platform/platform.h"

namespace kivo {

/// The user's Windows proxy settings. While they point at our core, the user's own values lie in a backup file, from
/// which they are restored even after a crash: by the next start, or by the runner when the session ends.
class SystemProxy {
public:
    SystemProxy(Platform platform, const QString& dataFolder);

    /// What `setSystemProxy` writes as the server.
    static QString serverAt(quint16 port);

    /// Points Windows at a local port. Throws VpnError; nothing is changed unless the user's values are safe.
    void setSystemProxy(quint16 port);
    /// Does nothing without a backup. Throws VpnError or FileError, and then the backup stays for another attempt.
    void restoreSystemProxy();

    /// The proxy that programs use now, whoever set it; none when it is off. Throws RegistryError.
    std::optional<QString> activeServer() const;

private:
    void saveBackup();

    Platform platform_;
    QString backupFile_;
};

}  // namespace kivo
