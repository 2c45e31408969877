#pragma once

#include "app/platform/processes.h"

namespace kivo {

/// Real child processes, through Qt. They are made and watched on a thread of their own.
class QtProcesses final : public Processes {
public:
    Task<std::unique_ptr<Process>> start(Command command, Process::OutputHandler onOutput) override;
    Task<> startDetached(Command command) override;
};

}  // namespace kivo
