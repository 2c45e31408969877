/*
 * Streams an update file to disk while hashing it, in a way that a shared stop can cut off.
 * downloadToFile registers its connection and file with the DownloadStop; stopAll() closes both,
 * and the download checks the stop before each write. sha256OfFile does the hashing for a file
 * already on disk.
 */
#include "app/update/file_transfer.h"

#include "app/base/codecs.h"
#include "app/base/crypto.h"
#include "app/net/http_client.h"

#include <QFile>

namespace kivo {
namespace {

constexpr Duration kConnectTimeout = 15s;
constexpr HttpLimits kLimits{.open = 30s, .head = 30s, .body = kUpdateDeadline};
constexpr qint64 kReadSize = 256 * 1024;

void require(bool done, const QFile& file)
{
    if (!done)
        throw fileError(file.fileName(), file.errorString());
}

}  // namespace

struct DownloadStop::Transfer {
    HttpClient client;
    QFile file;
};

void DownloadStop::stopAll() const
{
    state_->stopped = true;
    // Emptying the list first means that a transfer is closed once, even if closing leads back
    // here. Finished transfers have expired and are skipped.
    for (const auto& watched : std::exchange(state_->transfers, {})) {
        if (const auto transfer = watched.lock()) {
            transfer->client.close();
            transfer->file.close();  // Windows does not let an open file be deleted.
        }
    }
}

void DownloadStop::check() const
{
    if (stopped())
        throw TimeoutError("the update was stopped");
}

void DownloadStop::watch(const std::shared_ptr<Transfer>& transfer) const
{
    state_->transfers.append(transfer);
}

Task<QString> downloadToFile(Platform platform, FileDownload download, UpdateRoute route)
{
    download.stop.check();
    const std::shared_ptr<DownloadStop::Transfer> transfer(new DownloadStop::Transfer{
        makeHttpClient(platform.network, kConnectTimeout, route.byAddress, route.proxyPort), QFile(download.file)});
    download.stop.watch(transfer);
    QFile& file = transfer->file;
    // Opening for writing empties the file, so a second attempt starts from the first byte.
    require(file.open(QIODevice::WriteOnly), file);

    const HttpStream answer = co_await transfer->client.stream({download.url}, kLimits);
    if (answer.head().status != 200)
        throw HttpStatusError(answer.head().status);

    Sha256 hash;
    for (QByteArray chunk; !(chunk = co_await answer.readChunk()).isEmpty();) {
        // The stop may have closed the file during the wait; checking first gives TimeoutError
        // instead of a write error.
        download.stop.check();
        require(file.write(chunk) == chunk.size(), file);
        hash.add(chunk);
        download.progress(file.pos(), answer.contentLength().value_or(-1));
    }
    // The loop may also have ended because of the stop, and a partial file must not pass as a
    // whole one.
    download.stop.check();
    // Buffered bytes may fail only now, for example on a full disk.
    require(file.flush(), file);
    co_return encodeHex(hash.digest());
}

Task<QString> downloadDirectly(Platform platform, const FileDownload& download)
{
    // The lambda copies `download`, so the task does not depend on the caller's object.
    return retryByAddress([=](UpdateRoute route) { return downloadToFile(platform, download, route); }, download.url);
}

Task<QString> sha256OfFile(QString path)
{
    return runOnWorker([path] {
        QFile file(path);
        require(file.open(QIODevice::ReadOnly), file);
        Sha256 hash;
        for (QByteArray chunk; !(chunk = file.read(kReadSize)).isEmpty();)
            hash.add(chunk);
        // An empty read means the end or an error; only this tells them apart.
        require(file.error() == QFile::NoError, file);
        return encodeHex(hash.digest());
    });
}

TimeoutError updateTookTooLong()
{
    return TimeoutError("the update took too long");
}

}  // namespace kivo
