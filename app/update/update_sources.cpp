/*
 * Gets a channel's newest manifest by racing several sources, each started a little after the one
 * before. fetchManifest asks all of them and, when the mirror answers with nothing new, asks again
 * without the mirror. A race that is won records whether the VPN server won it, and withServer
 * uses that to put the server first or last the next time.
 */
#include "app/update/update_sources.h"

#include "app/base/race.h"
#include "app/update/update_requests.h"
#include "common/version.h"

namespace kivo {
namespace {

constexpr Duration kStagger = 3s;
constexpr Duration kServerLimit = 25s;
constexpr char kServer[] = "server";

struct Answer {
    QString source;
    UpdateManifest manifest;
};

/// Starts each source 3 s after the one before it, or as soon as one fails, until one has delivered a manifest.
class SourceRace : public std::enable_shared_from_this<SourceRace> {
public:
    explicit SourceRace(QList<UpdateSource> sources) : waiting_(std::move(sources)) {}

    Task<Answer> run()
    {
        startNext();
        return race_.winner();
    }

private:
    // Three sources that stay silent start at 0, 3 and 6 s. If the first fails at 1 s, the second
    // starts at once and the third at 4 s.
    void startNext()
    {
        if (race_.decided() || waiting_.isEmpty())
            return;
        // Set before the source is asked, so that the 0 ms restart of a source that fails at once
        // is not overwritten by this pause.
        startNextAfter(kStagger);
        race_.add(ask(shared_from_this(), waiting_.takeFirst()));
    }

    void startNextAfter(Duration pause)
    {
        stagger_.startOnce(pause, [this] { startNext(); });
    }

    // Holds the race by shared pointer, so a source that is still running keeps it alive. An
    // answer that is no manifest counts as a failure, since manifestFromText throws.
    static Task<Answer> ask(std::shared_ptr<SourceRace> self, UpdateSource source)
    {
        try {
            co_return Answer{source.name, manifestFromText(co_await source.fetch(), source.url)};
        } catch (const std::exception& error) {
            logLine("update: no answer by " + source.name + ": " + errorText(error));
            self->startNextAfter(0ms);  // Not from here: this error must be counted before the next source's.
            throw;
        }
    }

    QList<UpdateSource> waiting_;
    Race<Answer> race_;
    Timer stagger_;
};

}  // namespace

Task<UpdateManifest> UpdateSources::fetchManifest(bool beta)
{
    const UpdateManifest first = co_await fetchFromSources(beta, true);
    // A manifest's installer is on the host the manifest came from, so its address tells whether
    // the update host itself has answered.
    if (isOnUpdateHost(first.installerUrl) || isNewerVersion(first.version, KIVO_VERSION))
        co_return UpdateManifest(first);

    // The mirror has nothing new, but it may be behind.
    try {
        // With 1.4 running, a mirror that offers 1.4 and a server that has 1.5 give 1.5. If this
        // second race fails, the mirror's answer stands.
        UpdateManifest own = co_await fetchFromSources(beta, false);
        if (isNewerVersion(own.version, first.version)) {
            logLine("update: the mirror is behind (" + first.version + "), the server has " + own.version);
            co_return own;
        }
    } catch (const std::exception& error) {
        logLine("update: the server did not confirm the mirror: " + errorText(error));
    }
    co_return UpdateManifest(first);
}

Task<UpdateManifest> UpdateSources::fetchFromSources(bool beta, bool useMirror)
{
    const Platform platform = platform_;
    const Url url = manifestUrl(beta);
    QList<UpdateSource> sources;
    if (const auto mirror = mirrorUrlFor(url, beta); mirror && useMirror)
        sources.append({"mirror", *mirror, [=] { return httpGetText(platform, *mirror); }});
    sources.append({"direct", url, [=] { return fetchUpdateText(platform, url); }});
    const auto throughCore = [=](quint16 port) { return httpGetText(platform, url, {.proxyPort = port}); };

    const auto race = std::make_shared<SourceRace>(withServer(sources, url, throughCore, kServerLimit));
    Answer answer = co_await race->run();
    lastAnswerByServer_ = answer.source == kServer;
    logLine("update: answered by " + answer.source);
    co_return std::move(answer.manifest);
}

QList<UpdateSource> UpdateSources::withServer(QList<UpdateSource> sources, const Url& url, UpdateHost::ProxyJob job,
                                              Duration limit) const
{
    sources.insert(lastAnswerByServer_ ? 0 : sources.size(),
                   {kServer, url, [=, &host = host_] { return host.tryFallbackServers(job, limit); }});
    return sources;
}

}  // namespace kivo
