#pragma once

#include "common/app_module.h"
#include "common/arguments.h"
#include "runner/win32/win32_window.h"

#include <string>
#include <string_view>

namespace kivo::runner {

struct Project {
    std::wstring dataFolder;
    Arguments arguments;
};

/// The product's window: hosts the app's view and holds the runner's end of the window channel. Closing it only
/// hides it.
class MainWindow final : public Win32Window {
public:
    MainWindow(const KivoAppModule& app, Project project);
    ~MainWindow() override;

private:
    LRESULT MessageHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnCreate() override;
    void OnDestroy() override;
    void Note(const std::string& text) override;

    HWND CreateView();
    bool HandleWindowCall(std::string_view method, const KivoValue& argument, KivoValue& reply);
    bool SendText(const char* method, std::string_view text);

    const KivoAppModule& app_;
    Project project_;
    bool hasView_ = false;
};

}  // namespace kivo::runner
