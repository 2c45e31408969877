#pragma once

#include "app/platform/window_channel.h"
#include "common/app_module.h"

#include <string_view>

namespace kivo {

/// The window channel over the module's C interface.
class RunnerChannel final : public WindowChannel {
public:
    explicit RunnerChannel(KivoRunner runner) : runner_(runner) {}

    void fit() override;
    void autoHeight() override;
    void setMaxHeight(double height) override;
    QSize clientSize() override;
    void refit() override;

    /// A call from the runner. It may come in the middle of any window operation, so its signal is emitted later.
    void receive(std::string_view method, const KivoValue& argument);

private:
    KivoValue call(const char* method, KivoValue argument = {});

    KivoRunner runner_;
};

}  // namespace kivo
