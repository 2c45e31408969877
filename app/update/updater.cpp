/*
 * Drives an update from the check through the download to the installation. A successful check
 * stores a newer manifest in found_; downloadUpdate fetches it, by changed files when the service
 * is available and otherwise, or after a failure, by the installer, and either installs it or
 * keeps it in prepared_. stage_ guards this: checks and downloads begin only while it is idle, and
 * a path that ends without leaving the app must bring it back there. The methods suspend between
 * steps, so shared fields can change under them.
 */
#include "app/update/updater.h"

#include "app/core/i18n.h"
#include "common/version.h"

#include <QFile>

namespace kivo {
namespace {

constexpr Duration kFirstCheckDelay = 20s;
constexpr Duration kCheckPeriod = 24h;
constexpr Duration kRetryDelay = 10min;
constexpr Duration kCheckLimit = 3min;
constexpr Duration kInstallerWait = 2min;
constexpr double kProgressStep = 0.01;

enum class Cause { damaged, installerStart, disk, gone, connection };

// Rethrows the stored failure to learn its type. The general handler has to stay last, and it
// makes every unlisted error a connection problem.
Cause causeOf(const Failure& failure)
{
    try {
        failure.rethrow();
    } catch (const FormatError&) {
        return Cause::damaged;
    } catch (const InstallerStartError&) {
        return Cause::installerStart;
    } catch (const FileError&) {
        return Cause::disk;
    } catch (const HttpStatusError& error) {
        return error.gone() ? Cause::gone : Cause::connection;
    } catch (const std::exception&) {
        return Cause::connection;
    }
}

QString noticeFor(Cause cause)
{
    switch (cause) {
    case Cause::damaged:
        return "Скачанный файл повреждён. Попробуйте ещё раз.";
    case Cause::installerStart:
        return "Обновление скачано, но установщик не открылся. Скачайте его вручную.";
    case Cause::disk:
        return "Не удалось сохранить обновление: мало места на устройстве или нет доступа к папке загрузок.";
    case Cause::gone:
        return "Файла обновления нет на сервере. Попробуйте позже.";
    case Cause::connection:
        break;
    }
    return "Не удалось скачать обновление: нет связи с сервером обновлений. "
           "Попробуйте ещё раз или скачайте вручную.";
}

void logFailedFileUpdate(const std::exception& error)
{
    logLine("update: file update failed: " + errorText(error));
}

}  // namespace

Updater::Updater(Context context, UpdateHost& host, ServicePipe& service)
    : context_(context),
      host_(host),
      sources_(context.platform, host),
      downloads_(context, sources_, [this](double fraction) { setProgress(fraction); }),
      installation_(context, host, service)
{
    connect(&context.state, &AppState::changed, this, [this] { setBetaChannel(context_.settings.betaUpdates, true); });
    connect(&context.state, &AppState::windowShownChanged, this, [this] {
        if (checkPending_)
            checkIfAllowed();
    });
}

QString Updater::currentVersion()
{
    return KIVO_VERSION;
}

QString Updater::notice() const
{
    // notice_ holds the untranslated text, which explainWhitelist also compares; translation
    // happens on each read.
    return i18n::tr(notice_);
}

// Checking

void Updater::scheduleFirstUpdateCheck()
{
    firstCheck_.startOnce(kFirstCheckDelay, [this] { startUpdater(); });
}

void Updater::startUpdater()
{
    schedule_.startPeriodic(kCheckPeriod, [this] { checkIfAllowed(); });
    checkIfAllowed();
}

void Updater::checkIfAllowed()
{
    // While the window is hidden, due checks collapse into this one flag; showing the window then
    // starts a single check.
    checkPending_ = !context_.state.windowShown();
    if (!checkPending_)
        spawn(checkForUpdate());
}

Task<> Updater::checkForUpdate(Check kind)
{
    if (checking_ || stage_ != UpdateStage::idle)
        co_return;
    checking_ = true;
    if (kind == Check::manual)
        notice_.clear();
    retry_.stop();
    emit changed();

    const bool beta = beta_;
    try {
        const UpdateManifest manifest = co_await withTimeLimit(sources_.fetchManifest(beta), kCheckLimit);
        // The channel may have been switched during the wait. The answer is then dropped, and the
        // check is repeated below for the new channel.
        if (beta == beta_)
            takeManifest(manifest);
    } catch (const std::exception& error) {
        logLine("update: check failed: " + errorText(error));
        if (kind == Check::manual)
            notice_ = "Не удалось проверить обновления";
        if (schedule_.active())
            retry_.startOnce(kRetryDelay, [this] { checkIfAllowed(); });
    }
    // Cleared before the repeat, which would otherwise return at its first test.
    checking_ = false;
    emit changed();

    if (beta != beta_)
        co_await checkForUpdate(kind);
}

void Updater::takeManifest(const UpdateManifest& manifest)
{
    found_ = isNewerVersion(manifest.version, currentVersion()) ? std::optional(manifest) : std::nullopt;
    notice_.clear();
    logLine("update: latest " + manifest.version + ", current " + currentVersion() + (beta_ ? ", test builds" : ""));
}

void Updater::setBetaUpdates(bool beta)
{
    // beta_ changes first, so a state change that follows the new setting finds no difference and
    // starts no check.
    setBetaChannel(beta, false);
    context_.settings.set(&Settings::betaUpdates, beta);
}

void Updater::setBetaChannel(bool beta, bool recheck)
{
    if (std::exchange(beta_, beta) == beta || stage_ != UpdateStage::idle)
        return;
    found_.reset();
    emit changed();
    if (recheck && schedule_.active())
        spawn(checkForUpdate());
}

// Downloading and installing

Task<> Updater::downloadUpdate(Then then, bool retried)
{
    if (!found_ || stage_ != UpdateStage::idle)
        co_return;
    notice_.clear();
    failed_ = false;
    // A copy, because a check that is still running can replace found_ during the download.
    const UpdateManifest manifest = *found_;

    bool byFiles = host_.serviceAvailable();
    if (readyToInstall()) {
        if (then == Then::keep)
            co_return;
        if (prepared_->files) {
            // The bundle has to be passed as a copy, since applyFileUpdate empties prepared_.
            if (co_await applyFileUpdate(*prepared_->files))
                co_return;
            byFiles = false;
        } else if (QFile::exists(downloads_.installerFile(prepared_->manifest))) {
            co_return co_await startInstaller(prepared_->manifest);
        }
    }

    prepared_.reset();
    const UpdateDownloads::Order order{manifest, beta_};
    if (!byFiles || !co_await updateFiles(order, then))
        co_await updateByInstaller(order, then, retried);
}

/// False when the installer must take over; the user is not told why.
Task<bool> Updater::updateFiles(UpdateDownloads::Order order, Then then)
{
    enter(UpdateStage::downloading);
    std::optional<FileUpdateBundle> bundle;
    try {
        bundle = co_await downloads_.prepareFileUpdate(order);
    } catch (const std::exception& error) {
        logFailedFileUpdate(error);
    }
    // The stage stays at downloading, so no check can slip in before the installer's download
    // starts.
    if (!bundle)
        co_return false;
    if (then == Then::install)
        co_return co_await applyFileUpdate(*bundle);
    keepPreparedUpdate({order.manifest, bundle});
    co_return true;
}

Task<> Updater::updateByInstaller(UpdateDownloads::Order order, Then then, bool retried)
{
    enter(UpdateStage::downloading);
    const auto failure = co_await failureOf(downloads_.prepareInstaller(order));
    // Only the first attempt looks for a successor; retried stops a second missing file from
    // starting the search again.
    if (failure && !retried && causeOf(*failure) == Cause::gone)
        co_await lookForSuccessor(order.manifest, *failure, then);
    else if (failure)
        failUpdate(*failure, order.manifest);
    else if (then == Then::install)
        co_await startInstaller(order.manifest);
    else
        keepPreparedUpdate({order.manifest});
}

/// The operator may have withdrawn or replaced the version since it was found.
Task<> Updater::lookForSuccessor(UpdateManifest gone, Failure failure, Then then)
{
    logLine("update: " + gone.version + " is gone from the server, checking again");
    deleteQuietly(downloads_.installerFile(gone));
    // checkForUpdate does nothing unless the stage is idle.
    enter(UpdateStage::idle);
    co_await checkForUpdate();

    if (stage_ != UpdateStage::idle)
        co_return;  // The user has started another download meanwhile.
    // A check that fails leaves found_ unchanged and so ends here with the first error. If found_
    // is empty because the version was withdrawn, downloadUpdate returns without a notice.
    if (found_ && found_->version == gone.version)
        failUpdate(failure, gone);
    else
        co_await downloadUpdate(then, true);
}

void Updater::keepPreparedUpdate(PreparedUpdate prepared)
{
    logLine("update: " + prepared.manifest.version + " downloaded, waiting for the user");
    prepared_ = std::move(prepared);
    enter(UpdateStage::idle);
}

Task<bool> Updater::applyFileUpdate(FileUpdateBundle bundle)
{
    prepared_.reset();
    enter(UpdateStage::installing);
    logLine("update: replacing files for " + bundle.version);
    try {
        // The staged files go in both cases, so the error is held back until they are deleted.
        // prepared_ was emptied above because its bundle names these files.
        const auto failure = co_await failureOf(installation_.sendFilesToService(bundle));
        downloads_.deleteStagedFiles();
        if (failure)
            failure->rethrow();
        co_await installation_.restartAfterUpdate();
    } catch (const std::exception& error) {
        logFailedFileUpdate(error);
        co_return false;
    }
    emit quitRequested();
    co_return true;
}

Task<> Updater::startInstaller(UpdateManifest manifest)
{
    enter(UpdateStage::installing);
    if (const auto failure =
            co_await failureOf(installation_.launchInstaller(manifest, downloads_.installerFile(manifest)))) {
        failUpdate(*failure, manifest);
        co_return;
    }
    // A started installer is expected to close the app. If this process still runs after 2 min,
    // the mark is taken back and the stage returns to idle, so that the update can be tried again.
    installerWatchdog_.startOnce(kInstallerWait, [this] {
        logLine("update: the installer did not close the app");
        spawn(installation_.clearResumeMark());
        enter(UpdateStage::idle);
    });
}

// The manifest must not refer to the one in prepared_, which is emptied before the manifest's file
// is deleted.
void Updater::failUpdate(const Failure& failure, const UpdateManifest& manifest)
{
    logLine("update: install failed: " + failure.text());
    const Cause cause = causeOf(failure);
    notice_ = noticeFor(cause);
    failed_ = true;
    prepared_.reset();
    deleteQuietly(downloads_.installerFile(manifest));
    enter(UpdateStage::idle);
    if (cause == Cause::connection)
        spawn(explainWhitelist(notice_));
}

Task<> Updater::explainWhitelist(QString shownNotice)
{
    // The network test takes time; a notice that has been cleared or replaced meanwhile is left
    // alone.
    if (!co_await host_.onWhitelistNetwork() || notice_ != shownNotice)
        co_return;
    notice_ = "Не удалось скачать обновление: похоже, мобильный интернет работает по белым спискам. "
              "Подключитесь к серверу-обходу и повторите или скачайте вручную.";
    emit changed();
}

void Updater::enter(UpdateStage stage)
{
    stage_ = stage;
    // Progress exists only while downloading, and entering that stage again for the installer
    // restarts it at 0.
    progress_ = stage == UpdateStage::downloading ? std::optional(0.0) : std::nullopt;
    notifiedProgress_ = 0;
    emit changed();
}

void Updater::setProgress(double fraction)
{
    progress_ = std::clamp(fraction, 0.0, 1.0);
    // Listeners hear of steps of at least 0.01: after a signal at 0.50, 0.505 is stored silently
    // and 0.512 is announced.
    if (std::abs(*progress_ - notifiedProgress_) < kProgressStep)
        return;
    notifiedProgress_ = *progress_;
    emit changed();
}

}  // namespace kivo
