#pragma once

#include "app/core/context.h"
#include "app/engine/network_probe.h"

namespace kivo {

/// After the VPN has dropped while the user wants it on, waits for a reason to try again: another network, the network
/// coming back, or, six times at most, five minutes passing.
class DropListener : public QObject {
    Q_OBJECT

public:
    explicit DropListener(Context context) : context_(context) {}

    /// Nothing unless the VPN is wanted and there is a subscription.
    void start();
    void stop();
    /// Allows six timed attempts again.
    void resetRetries() { dropRetryCount_ = 0; }

signals:
    /// It has stopped by then.
    void attemptDue();

private:
    Task<> listen(Generation::Ticket ticket);
    bool takeRetry(Duration waited);

    Context context_;
    Generation generation_;
    int dropRetryCount_ = 0;
};

}  // namespace kivo
