#pragma once

#include "app/base/log.h"
#include "app/net/http_message.h"
#include "app/platform/platform.h"
#include "app/update/update_urls.h"

// Asking the update host and its mirror for small documents.

namespace kivo {

/// An answer other than 200.
class HttpStatusError : public HttpError {
public:
    explicit HttpStatusError(int status) : HttpError("HTTP " + QString::number(status)), status_(status) {}

    bool gone() const { return status_ == 404 || status_ == 410; }

private:
    int status_;
};

/// The way of one request: through a fetch core, else to the update host's fixed address, else by name.
struct UpdateRoute {
    bool byAddress = false;
    std::optional<quint16> proxyPort;
};

/// The body of an answer with status 200, within 30 s.
Task<QString> httpGetText(Platform platform, Url url, UpdateRoute route = {});

/// Runs the job by name and, when that fails for the update host, once more by address. When both fail, the first
/// error is passed on.
template <std::invocable<UpdateRoute> Job>
std::invoke_result_t<Job, UpdateRoute> retryByAddress(Job job, Url url)
{
    Failure byName;
    try {
        co_return co_await job(UpdateRoute{});
    } catch (const std::exception&) {
        if (!isOnUpdateHost(url))
            throw;
        byName = {std::current_exception()};
    }
    logLine("update: " + url.path + " by name failed (" + byName.text() + "), trying the address");
    if (auto result = co_await orNone(job(UpdateRoute{.byAddress = true})))
        co_return std::move(*result);
    byName.rethrow();
}

Task<QString> fetchUpdateText(Platform platform, Url url);
/// The bytes as they came, for a document that is signed.
Task<QByteArray> fetchUpdateBytes(Platform platform, Url url);

}  // namespace kivo
