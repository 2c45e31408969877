/*
 * Checks the network in 30 s ticks, compares it with the last known one and emits `attemptDue`
 * once there is a reason to reconnect. `start` and `stop` both advance the generation, so an
 * earlier `listen` ends at its next step and does not compete with a new one.
 */
#include "app/engine/drop_listener.h"

#include "app/base/log.h"

namespace kivo {
namespace {

constexpr Duration kTickPeriod = 30s;
constexpr Duration kPresenceLimit = 10s;
constexpr Duration kRetryPause = 300s;
constexpr int kMostRetries = 6;

}  // namespace

void DropListener::start()
{
    const auto ticket = generation_.advance();
    if (context_.settings.vpnOn && context_.settings.subscriptionUrl)
        spawn(listen(ticket));
}

void DropListener::stop()
{
    generation_.advance();
}

Task<> DropListener::listen(Generation::Ticket ticket)
{
    const Time began = now();
    auto known = co_await ticket.step(networkSignature(context_.platform.network));
    bool wasPresent = true;
    const char* reason = nullptr;
    while (!reason) {
        co_await ticket.step(delay(kTickPeriod));
        const auto signature = co_await ticket.step(networkSignature(context_.platform.network));
        const bool present =
            co_await ticket.step(orNone(withTimeLimit(hasNetwork(context_.platform), kPresenceLimit))) == true;
        if (!context_.settings.vpnOn)
            co_return;

        if (present) {
            // `takeRetry` stands last because it uses up one of the six timed attempts, whose
            // count outlives a single `listen`.
            reason = known && signature && known != signature ? "network changed"
                     : !wasPresent                            ? "network is back"
                     : takeRetry(now() - began)               ? "trying again"
                                                              : nullptr;
        }
        // A signature that cannot be read leaves the old one in place, so a change during an
        // outage is still noticed afterwards.
        known = signature ? signature : known;
        wasPresent = present;
    }
    logLine(QString("vpn: %1 after the VPN dropped").arg(reason));
    emit attemptDue();
}

bool DropListener::takeRetry(Duration waited)
{
    if (waited < kRetryPause || dropRetryCount_ >= kMostRetries)
        return false;
    ++dropRetryCount_;
    return true;
}

}  // namespace kivo
