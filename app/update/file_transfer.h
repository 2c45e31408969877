#pragma once

#include "app/update/update_requests.h"

#include <QList>
#include <QScopeGuard>

// Downloading into files, under one deadline.

namespace kivo {

inline constexpr Duration kUpdateDeadline = 30min;

/// Ends the transfers of one download: it closes their connections and files at once, and refuses new ones.
/// Copies share it.
class DownloadStop {
public:
    struct Transfer;

    bool stopped() const { return state_->stopped; }
    void stopAll() const;
    /// Throws TimeoutError once stopped.
    void check() const;
    void watch(const std::shared_ptr<Transfer>& transfer) const;

private:
    struct State {
        bool stopped = false;
        QList<std::weak_ptr<Transfer>> transfers;
    };

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

struct FileDownload {
    Url url;
    QString file;
    /// The total is -1 when the server does not give one. Never called after the stop.
    std::function<void(qint64 received, qint64 total)> progress;
    DownloadStop stop;
};

/// Writes and hashes the body as it arrives, and gives its SHA-256 in hexadecimal.
Task<QString> downloadToFile(Platform platform, FileDownload download, UpdateRoute route);
/// The same by name, then by address.
Task<QString> downloadDirectly(Platform platform, const FileDownload& download);

/// The SHA-256 of a file in hexadecimal, read on a worker thread. Fails with FileError.
Task<QString> sha256OfFile(QString path);

TimeoutError updateTookTooLong();

/// Runs the job with a new stop, which is pulled when the download that `started` has taken 30 minutes.
template <std::invocable<DownloadStop> Job>
std::invoke_result_t<Job, DownloadStop> withDeadline(Job job, Stopwatch started)
{
    const Duration left = kUpdateDeadline - started.elapsed();
    if (left <= 0ms)
        throw updateTookTooLong();
    const DownloadStop stop;
    const auto stopAtTheEnd = qScopeGuard([&] { stop.stopAll(); });
    co_return co_await withTimeLimit(job(stop), left, updateTookTooLong());
}

}  // namespace kivo
