#include "runner/win32/main_window.h"

#include "runner/win32/single_instance.h"
#include "runner/win32/system_proxy.h"

#include <utility>
#include <vector>

namespace kivo::runner {

MainWindow::MainWindow(const KivoAppModule& app, Project project) : app_(app), project_(std::move(project)) {}

MainWindow::~MainWindow()
{
    Destroy();  // While OnDestroy is still this class's.
}

LRESULT MainWindow::MessageHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ENDSESSION && wParam)
        RestoreSystemProxy();

    if (intptr_t result = 0; hasView_ && app_.handleWindowMessage(message, wParam, lParam, &result))
        return result;

    switch (message) {
    case WM_CLOSE:
        ShowWindow(window, SW_HIDE);
        return 0;
    case WM_FONTCHANGE:
        if (hasView_)
            app_.reloadFonts();
        break;
    case WM_COPYDATA:
        if (const auto link = ReadHandedOverLink(lParam); link && SendText(KIVO_METHOD_LINK, *link))
            return TRUE;
        break;
    default:
        break;
    }
    return Win32Window::MessageHandler(window, message, wParam, lParam);
}

bool MainWindow::OnCreate()
{
    HWND view = CreateView();
    if (!view)
        return false;
    hasView_ = true;
    SetChildContent(view);
    app_.redraw();
    return true;
}

void MainWindow::OnDestroy()
{
    if (std::exchange(hasView_, false))
        app_.destroyView();
}

void MainWindow::Note(const std::string& text)
{
    SendText(KIVO_METHOD_NOTE, text);
}

HWND MainWindow::CreateView()
{
    std::vector<KivoText> arguments;
    for (const auto& argument : project_.arguments)
        arguments.push_back({argument.data(), argument.size()});
    const KivoProject project{project_.dataFolder.c_str(), arguments.data(), arguments.size()};

    const auto call = [](void* self, const char* method, KivoValue argument, KivoValue* reply) {
        return static_cast<MainWindow*>(self)->HandleWindowCall(method, argument, *reply);
    };
    return static_cast<HWND>(app_.createView(&project, Handle(), {this, call}));
}

bool MainWindow::HandleWindowCall(std::string_view method, const KivoValue& argument, KivoValue& reply)
{
    reply = {};
    if (method == KIVO_METHOD_FIT)
        FitChildToClient();
    else if (method == KIVO_METHOD_AUTO_HEIGHT)
        FollowMaxHeight();
    else if (method == KIVO_METHOD_SET_MAX_HEIGHT)  // Posted, so that the view is never resized inside its own call.
        PostMessageW(Handle(), kMaxHeightMessage, static_cast<WPARAM>(MaxHeightFromArgument(argument)), 0);
    else if (method == KIVO_METHOD_CLIENT_SIZE)
        reply = {.kind = kKivoPair, .pair = {ClientSize().width, ClientSize().height}};
    else if (method == KIVO_METHOD_REFIT)
        StartPictureCheck();
    else
        return false;
    return true;
}

bool MainWindow::SendText(const char* method, std::string_view text)
{
    if (hasView_)
        // NOLINTNEXTLINE(bugprone-suspicious-stringview-data-usage): a KivoText carries its size.
        app_.call(method, {.kind = kKivoText, .text = {text.data(), text.size()}});
    return hasView_;
}

}  // namespace kivo::runner
