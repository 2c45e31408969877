#pragma once

#include "app/base/clock.h"

#include <QThreadPool>
#include <QTimer>

namespace kivo {

/// The real clock, on Qt's event loop. One system timer serves all jobs, so an idle app does not wake.
class SystemClock final : public Clock {
public:
    SystemClock();
    ~SystemClock() override;

    Time now() const override;
    Duration steady() const override;
    void runAside(Job work, Job done) override;

private:
    void scheduleChanged() override;

    QTimer timer_;
    std::optional<Duration> armedFor_;  ///< The moment for which the timer is set.
    QThreadPool workers_;
};

}  // namespace kivo
