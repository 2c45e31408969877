#pragma once

#include "app/update/update_installation.h"

#include <QObject>

namespace kivo {

enum class UpdateStage { idle, downloading, installing };

/// Finds a newer version, on a schedule and on request, then downloads and installs it when the user says so.
/// No operation fails towards its caller: what went wrong is in the log and, for the user, in `notice`.
class Updater : public QObject {
    Q_OBJECT

public:
    enum class Check { scheduled, manual };
    enum class Then { keep, install };

    Updater(Context context, UpdateHost& host, ServicePipe& service);

    static QString currentVersion();
    /// A version newer than this one.
    const std::optional<UpdateManifest>& found() const { return found_; }
    /// Whether the found version is downloaded and waits for the user.
    bool readyToInstall() const { return found_ && prepared_ && prepared_->manifest.isSameRelease(*found_); }
    bool checking() const { return checking_; }
    UpdateStage stage() const { return stage_; }
    /// From 0 to 1 while downloading.
    std::optional<double> progress() const { return progress_; }
    /// The user's text for the last failure; empty when there is none.
    QString notice() const;
    /// The last download or installation failed.
    bool failed() const { return failed_; }
    /// Where the user can fetch the installer after such a failure; else empty.
    QString manualDownloadUrl() const { return failed_ && found_ ? found_->installerUrl.toString() : QString(); }

    /// Checks in 20 s and then daily, but only while the window is shown.
    void scheduleFirstUpdateCheck();
    /// Does nothing while another check, a download or an installation runs.
    Task<> checkForUpdate(Check kind = Check::scheduled);
    /// The user's choice of channel: it is stored, and starts no check.
    void setBetaUpdates(bool beta);

    Task<> downloadUpdate(Then then) { return downloadUpdate(then, false); }

signals:
    void changed();
    /// The files are replaced and the new version has been started: the app must end now.
    void quitRequested();

private:
    struct PreparedUpdate {
        UpdateManifest manifest;
        std::optional<FileUpdateBundle> files;  ///< Without them, it is the installer.
    };

    void startUpdater();
    void checkIfAllowed();
    void setBetaChannel(bool beta, bool recheck);
    void takeManifest(const UpdateManifest& manifest);

    Task<> downloadUpdate(Then then, bool retried);
    Task<bool> updateFiles(UpdateDownloads::Order order, Then then);
    Task<> updateByInstaller(UpdateDownloads::Order order, Then then, bool retried);
    Task<> lookForSuccessor(UpdateManifest gone, Failure failure, Then then);
    void keepPreparedUpdate(PreparedUpdate prepared);
    Task<bool> applyFileUpdate(FileUpdateBundle bundle);
    Task<> startInstaller(UpdateManifest manifest);
    void failUpdate(const Failure& failure, const UpdateManifest& manifest);
    Task<> explainWhitelist(QString shownNotice);

    void enter(UpdateStage stage);
    void setProgress(double fraction);

    Context context_;
    UpdateHost& host_;
    UpdateSources sources_;
    UpdateDownloads downloads_;
    UpdateInstallation installation_;

    bool beta_ = false;
    bool checking_ = false;
    bool checkPending_ = false;
    std::optional<UpdateManifest> found_;
    std::optional<PreparedUpdate> prepared_;
    UpdateStage stage_ = UpdateStage::idle;
    std::optional<double> progress_;
    double notifiedProgress_ = 0;
    QString notice_;  ///< Not yet translated, so that it follows the language.
    bool failed_ = false;

    Timer firstCheck_;
    Timer schedule_;
    Timer retry_;
    Timer installerWatchdog_;
};

}  // namespace kivo
