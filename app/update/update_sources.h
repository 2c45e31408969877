#pragma once

#include "app/platform/platform.h"
#include "app/update/update_host.h"
#include "app/update/update_manifest.h"

namespace kivo {

/// One way to a manifest or an installer.
struct UpdateSource {
    QString name;
    Url url;
    std::function<Task<QString>()> fetch;
};

/// The ways to the operator's updates: the mirror, the update host itself, and the update host through a VPN server.
/// Where only a server got through last time, it goes first.
class UpdateSources {
public:
    UpdateSources(Platform platform, UpdateHost& host) : platform_(platform), host_(host) {}

    /// The channel's newest manifest. Fails with the first source's error when none answers.
    Task<UpdateManifest> fetchManifest(bool beta);

    /// `sources` and, before or after them, the job through a server.
    QList<UpdateSource> withServer(QList<UpdateSource> sources, const Url& url, UpdateHost::ProxyJob job,
                                   Duration limit) const;

private:
    Task<UpdateManifest> fetchFromSources(bool beta, bool useMirror);

    Platform platform_;
    UpdateHost& host_;
    bool lastAnswerByServer_ = false;
};

}  // namespace kivo
