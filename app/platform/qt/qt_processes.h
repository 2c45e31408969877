#pragma once

#include "app/platform/processes.h"

namespace kivo {

/// Real child processes, through Qt.
class QtProcesses final : public Processes {
public:
    std::unique_ptr<Process> start(const Command& command, Process::OutputHandler onOutput) override;
    void startDetached(const Command& command) override;
};

}  // namespace kivo
