#pragma once

#include "app/platform/processes.h"

namespace kivo {

/// Real child processes, through Qt. They are made and watched on a thread of their own.
class QtProcesses final : public Processes {
public:
    Task<std::unique_ptr<Process>> start(Command command, Process::OutputHandler onOutput) override;
    Task<> startDetached(Command command) override;

    /// For the app's last moment, which no destructor follows: ends every child still running, once what was asked
    /// of them before has been done.
    static void endEveryChild();
};

}  // namespace kivo
