#pragma once

#include "app/platform/service_pipe.h"
#include "app/update/update_downloads.h"

namespace kivo {

class InstallerStartError : public Error {
public:
    explicit InstallerStartError(const QString& reason) : Error("installer did not start: " + reason) {}
};

/// Puts a downloaded update in place. While the VPN is on, it first leaves the resume mark, by which the new version
/// connects again; an installation that fails takes the mark back.
class UpdateInstallation {
public:
    UpdateInstallation(Context context, UpdateHost& host, ServicePipe& service)
        : context_(context), host_(host), service_(service)
    {}

    /// Stops the VPN and has the service replace the files. After a failure the VPN is as it was.
    Task<> sendFilesToService(FileUpdateBundle bundle);
    /// Starts the new version, which waits for this process to end.
    Task<> restartAfterUpdate();

    /// Starts the installer unless the file has changed since its download. The installer is to close the app.
    Task<> launchInstaller(UpdateManifest manifest, QString file);

    Task<> clearResumeMark();

private:
    Task<> markResumeAfterUpdate();
    Task<> handOver(FileUpdateBundle bundle);
    Task<> waitForRestartedService();

    Context context_;
    UpdateHost& host_;
    ServicePipe& service_;
    bool serviceReplaced_ = false;
};

}  // namespace kivo
