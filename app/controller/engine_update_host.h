/*
 * Lets the updater question and steer the VPN through an interface, without knowing the engine.
 * Calls are passed on to the engine's objects, except that the kind of network comes from a probe
 * held here.
 */
#pragma once

#include "app/engine/engine.h"
#include "app/update/update_host.h"

namespace kivo {

/// The running VPN as the updater sees it.
class EngineUpdateHost final : public UpdateHost {
public:
    EngineUpdateHost(Engine& engine, Network& network) : engine_(engine), probe_(network) {}

    Task<QString> tryFallbackServers(ProxyJob job, Duration limit) override
    {
        return engine_.servers.fetchCores.tryFallbackServers(std::move(job), limit);
    }
    // The await binds tighter than the comparison, so the finished probe's answer is what gets
    // compared.
    Task<bool> onWhitelistNetwork() override { co_return co_await probe_.networkKind() == NetworkKind::whitelist; }
    bool serviceAvailable() const override { return engine_.coreRunner.serviceAvailable(); }

    VpnStatus status() const override { return engine_.connection.status(); }
    bool startPending() const override { return engine_.connection.startPending(); }
    Task<> disconnect() override { return engine_.connection.disconnect(); }
    Task<> connectAutomatically() override { return engine_.connection.connect({.automatic = true}); }

private:
    // Not owned: the engine has to outlive this object.
    Engine& engine_;
    NetworkProbe probe_;
};

}  // namespace kivo
