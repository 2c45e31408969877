#pragma once

#include "app/platform/service_pipe.h"
#include "common/service_pipe_name.h"

#include <string>

namespace kivo {

/// The service's named pipe. Every blocking call runs on a worker thread.
class Win32ServicePipe final : public ServicePipe {
public:
    explicit Win32ServicePipe(std::wstring name = kServicePipeName) : name_(std::move(name)) {}

    Task<std::unique_ptr<ServiceConnection>> open() override;

private:
    const std::wstring name_;
};

}  // namespace kivo
