#pragma once

#include "app/engine/core_runner.h"

namespace kivo {

/// Tells the user when the tunnel works but the computer's traffic goes around it, as it does when another program
/// takes over the proxy or the routes.
class BypassCheck {
public:
    BypassCheck(Context context, const CoreRunner& runner) : context_(context), runner_(runner) {}

    const std::optional<QString>& bypassWarning() const { return warning_; }

    /// Starts a check, unless one runs. A check that fails changes nothing.
    void checkBypass(const QString& exitIp);
    /// The connection is over: forgets the warning and any running check. The caller notifies.
    void reset();

private:
    Task<> run(QString exitIp);
    Task<std::optional<QString>> findBypass(QString exitIp) const;

    Context context_;
    const CoreRunner& runner_;
    Generation generation_;
    bool running_ = false;
    std::optional<QString> warning_;
};

}  // namespace kivo
