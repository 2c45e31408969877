/*
 * Prepares an update in one of two ways: prepareFileUpdate() stages just the program files that
 * differ from a published list, and prepareInstaller() fetches the whole installer. Both run under
 * a deadline counted from the order's start, and each staged file or installer must match its
 * SHA-256. None from prepareFileUpdate() means that there is no file list; other failures are
 * thrown. Progress is reported through this object, so it must outlive its running tasks.
 */
#include "app/update/update_downloads.h"

#include <QDir>

#include <filesystem>

namespace kivo {
namespace {

constexpr Duration kOwnServerLimit = 8s;
constexpr Duration kServerLimit = 10min;

void requireDigest(const QString& digest, const QString& expected)
{
    if (digest != expected)
        throw FormatError("checksum mismatch");
}

// Compares the size first, so that a file of another length is never read. A missing file is
// simply not in place, but one that cannot be examined fails the update instead of counting as
// changed.
Task<bool> isInPlace(UpdateFileEntry entry, QString file)
{
    const std::filesystem::path path = QFileInfo(file).filesystemFilePath();
    std::error_code error;
    const bool exists = std::filesystem::exists(path, error);
    if (error)
        throw fileError(file, "Cannot check existence of file");
    if (!exists)
        co_return false;
    const auto size = std::filesystem::file_size(path, error);
    if (error)
        throw fileError(file, "Cannot retrieve length of file");
    co_return std::cmp_equal(size, entry.size) && co_await sha256OfFile(file) == entry.sha256;
}

void deleteFilesBeside(const QString& kept)
{
    for (const QFileInfo& file : QFileInfo(kept).dir().entryInfoList(QDir::Files | QDir::Hidden)) {
        if (file.fileName() != baseName(kept))
            deleteQuietly(file.filePath());
    }
}

}  // namespace

UpdateDownloads::UpdateDownloads(Context context, const UpdateSources& sources, std::function<void(double)> onProgress)
    : context_(context),
      sources_(sources),
      onProgress_(std::move(onProgress)),
      workFolder_(context.folders.temp + "/KivoVPNUpdate")
{}

Task<std::optional<FileUpdateBundle>> UpdateDownloads::prepareFileUpdate(Order order)
{
    // Runs on an exception and on none alike; only a complete bundle keeps the staged files.
    auto cleanUp = qScopeGuard([this] { deleteStagedFiles(); });
    // An order begun 10 minutes ago has 20 left here. The lambda may hold `order` by reference,
    // since this coroutine waits for it.
    auto bundle =
        co_await withDeadline([&](DownloadStop stop) { return downloadChangedFiles(order, stop); }, order.started);
    if (bundle)
        cleanUp.dismiss();
    co_return bundle;
}

void UpdateDownloads::deleteStagedFiles() const
{
    QDir(stagingFolder_).removeRecursively();
}

/// The mirror holds only installers; for the same release, the update host may have a list.
Task<std::optional<UpdateManifest::FileList>> UpdateDownloads::ownServerFileList(Order order) const
{
    UpdateManifest& manifest = order.manifest;
    if (manifest.fileList || !ownServerUrlFor(manifest.installerUrl))
        co_return std::move(manifest.fileList);
    try {
        const Url url = manifestUrl(order.beta);
        auto own = parseManifest(co_await withTimeLimit(fetchUpdateText(context_.platform, url), kOwnServerLimit), url);
        // The list of another release would describe other files, so it is not used.
        if (own && own->isSameRelease(manifest) && own->fileList)
            co_return std::move(own->fileList);
        logLine("update: the own server has no file list for " + manifest.version);
    } catch (const std::exception& error) {
        // Only logged: without a list the result is none, which is not a failure.
        logLine("update: no file list from the own server: " + errorText(error));
    }
    co_return std::nullopt;
}

Task<std::optional<FileUpdateBundle>> UpdateDownloads::downloadChangedFiles(Order order, DownloadStop stop)
{
    const auto source = co_await ownServerFileList(order);
    if (!source)
        co_return std::nullopt;
    const QByteArray list = co_await fetchUpdateBytes(context_.platform, source->url);
    const auto entries = parseUpdateFileList(list, order.manifest.version);
    if (!entries)
        throw FormatError("bad file list");

    const auto changed = co_await changedFiles(*entries);
    qint64 total = 0;
    for (const auto& staged : changed)
        total += staged.entry.size;
    logLine(QString("update: %1 of %2 files to replace, %3 bytes").arg(changed.size()).arg(entries->size()).arg(total));

    makeFolder(stagingFolder_);
    qint64 fetched = 0;
    for (const auto& staged : changed) {
        // Holds `fetched` as it is now, so each file adds to those before it: with files of 30 and
        // 70 bytes, 35 bytes into the second is 65 %. The check avoids a division by zero when
        // only empty files changed.
        const auto progress = [this, fetched, total](qint64 received, qint64) {
            if (total > 0)
                onProgress_(double(fetched + received) / double(total));
        };
        // The server names files by their hash, so the list settles both the address and the
        // expected content.
        const Url url = source->url.resolved("files/" + staged.entry.sha256).value();
        requireDigest(co_await downloadDirectly(context_.platform, {url, staged.file, progress, stop}),
                      staged.entry.sha256);
        fetched += staged.entry.size;
    }
    co_return FileUpdateBundle{order.manifest.version, list, source->signature, changed};
}

// The index is the place in the full list: if the second and fourth of four entries differ, the
// result holds 1 and 3. The entries are taken by value to last through the waits.
Task<QList<FileUpdateBundle::StagedFile>> UpdateDownloads::changedFiles(QList<UpdateFileEntry> entries) const
{
    QList<FileUpdateBundle::StagedFile> changed;
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const UpdateFileEntry& entry = entries.at(index);
        if (!co_await isInPlace(entry, context_.folders.program + '/' + entry.path))
            changed.append({index, entry, stagingFolder_ + '/' + entry.sha256});
    }
    co_return changed;
}

QString UpdateDownloads::installerFile(const UpdateManifest& manifest) const
{
    return workFolder_ + '/' + installerFileName(manifest);
}

Task<> UpdateDownloads::prepareInstaller(Order order)
{
    makeFolder(workFolder_);
    // The target's own old copy may stay, since the download overwrites it.
    deleteFilesBeside(installerFile(order.manifest));
    co_await withDeadline([&](DownloadStop stop) { return downloadInstaller(order, stop); }, order.started);
    if (!verifyInstallerSignature(context_.platform.system, order.manifest))
        throw FormatError("installer signature missing or wrong");
}

QList<UpdateSource> UpdateDownloads::installerSources(const Order& order, const DownloadStop& stop) const
{
    const Platform platform = context_.platform;
    const Url url = order.manifest.installerUrl;
    const auto progress = [this](qint64 received, qint64 total) {
        if (total > 0)
            onProgress_(double(received) / double(total));
    };
    const QString file = installerFile(order.manifest);
    // Each address writes to the same file, so the sources must be tried one after another.
    const auto from = [=](const Url& address) { return FileDownload{address, file, progress, stop}; };

    QList<UpdateSource> sources{{"direct", url, [=] { return downloadDirectly(platform, from(url)); }}};
    // An installer on the update host gets the mirror as its second address, and one elsewhere
    // gets the own server, if there is such an address.
    if (const auto other = isOnUpdateHost(url) ? mirrorUrlFor(url, order.beta) : ownServerUrlFor(url))
        sources.append({"the other address", *other, [=] { return downloadDirectly(platform, from(*other)); }});
    const auto throughCore = [=](quint16 port) { return downloadToFile(platform, from(url), {.proxyPort = port}); };
    return sources_.withServer(sources, url, throughCore, kServerLimit);
}

Task<> UpdateDownloads::downloadInstaller(Order order, DownloadStop stop)
{
    // The first failure is kept unless a FormatError follows: a timeout, a mismatch and then a
    // status 404 report the mismatch.
    std::optional<Failure> reported;
    for (const UpdateSource& source : installerSources(order, stop)) {
        try {
            requireDigest(co_await source.fetch(), order.manifest.sha256);
            co_return;
        } catch (const std::exception& error) {
            logLine("update: no download by " + source.name + ": " + errorText(error));
            // Wrong bytes say more than a source that could not be reached.
            if (!reported || dynamic_cast<const FormatError*>(&error))
                reported = {std::current_exception()};
        }
        // After the stop, each further download would throw at its first check.
        if (stop.stopped())
            break;
        onProgress_(0);
    }
    reported->rethrow();
}

}  // namespace kivo
