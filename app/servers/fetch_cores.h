#pragma once

#include "app/servers/helper_cores.h"
#include "app/servers/server_choice.h"

#include <QScopeGuard>

namespace kivo {

/// Reaches the operator's hosts where they are blocked: a short-lived core with one server behind it serves as the
/// local proxy of one job. The job gets the core's port, for `HttpRoute::proxyPort`, and gives a Task of any value.
/// The time limit abandons the job without stopping it, so it must own its state.
class FetchCores {
public:
    static constexpr Duration kDefaultLifetime = 25s;

    template <typename Job>
    using TaskOf = std::invoke_result_t<Job&, quint16>;

    FetchCores(Network& network, HelperCores& cores, const ServerCatalog& catalog, ServerHealth& health,
               const ServerChoice& choice, ServerList fallbackServers);

    /// The subscription's servers in Russia, then the built-in ones; each endpoint once, and none whose link the core
    /// cannot take or has refused.
    ServerList bypassCandidates() const;

    /// The job's outcome. Fails with VpnError when the core does not run, and with TimeoutError after the limit.
    template <typename Job>
    TaskOf<Job> runThroughBypassCore(ServerEntry server, Job job, Duration limit = kDefaultLifetime)
    {
        std::optional<TaskOf<Job>> outcome;
        co_await runCore(std::move(server), [&](quint16 port) {
            const Promise<> ended;
            outcome.emplace(resolveAtEnd(withTimeLimit(job(port), limit), ended));
            return ended.wait();
        });
        co_return co_await *outcome;
    }

    /// The first success through the three best servers of the automatic choice whose links the core takes, else the
    /// last one's failure.
    template <typename Job>
    TaskOf<Job> tryFallbackServers(Job job, Duration limit = kDefaultLifetime)
    {
        Failure last{std::make_exception_ptr(Error("no servers"))};
        for (const ServerEntry& server : bestServers()) {
            try {
                co_return co_await runThroughBypassCore(server, job, limit);
            } catch (const std::exception&) {
                last.error = std::current_exception();
            }
        }
        last.rethrow();
    }

private:
    template <typename T>
    static Task<T> resolveAtEnd(Task<T> task, Promise<> ended)
    {
        const auto resolve = qScopeGuard([&] { ended.resolve(); });
        co_return co_await task;
    }

    Task<> runCore(ServerEntry server, std::function<Task<>(quint16 port)> job);
    void noteRefusal(const ServerEntry& server, const Failure& failure);
    bool cannotTake(const ServerEntry& server) const;
    ServerList bestServers() const;

    Network& network_;
    HelperCores& cores_;
    const ServerCatalog& catalog_;
    ServerHealth& health_;
    const ServerChoice& choice_;
    ServerList fallbackServers_;
    QSet<QString> refused_;  ///< Identities of the servers whose outbound the core would not build.
};

/// The servers of the operator's profile, for a first download where the subscription host is blocked.
ServerList builtInFallbackServers();

}  // namespace kivo
