// The app module as the runner sees it: the functions of common/app_module.h.

#include "common/app_module.h"

#include "app/base/error.h"
#include "app/base/log.h"
#include "app/entry/host.h"
#include "app/entry/win32/runner_channel.h"
#include "app/entry/win32/runner_window.h"
#include "app/platform/win32/win32_platform.h"

#include <QApplication>
#include <QDir>

#include <cstdlib>
#include <span>
#include <type_traits>
#include <utility>

namespace kivo {
namespace {

/// Runs `work` for a caller that no exception may reach. A failure is logged and gives an empty result.
template <typename Work>
auto contained(Work work, const char* logPrefix = "uncaught error: ") noexcept
{
    try {
        return work();
    } catch (...) {
        logLine(logPrefix + errorText(std::current_exception()));
        return std::invoke_result_t<Work>();
    }
}

// Qt would obey options such as -platformpluginpath, and a link can supply arguments, so it is given only ours.
char programName[] = "kivovpn";
char platformOption[] = "-platform";
// The font engine of the native tests, so that text measures as it does there.
char platform[] = "windows:fontengine=freetype";
char* qtArguments[] = {programName, platformOption, platform, nullptr};
int qtArgumentCount = 3;

class Application final : public QApplication {
public:
    Application() : QApplication(qtArgumentCount, qtArguments) { setQuitOnLastWindowClosed(false); }

    bool notify(QObject* receiver, QEvent* event) override
    {
        return contained([&] { return QApplication::notify(receiver, event); }, "qt error: ");
    }
};

struct Module {
    Module(const QString& folder, const Arguments& arguments, HWND parent, KivoRunner runner)
        : channel(runner), window(parent), host{folder, arguments, window.view(), channel, window}
    {}

    Application application;
    RunnerChannel channel;
    RunnerWindow window;
    Host host;
};

// Not a static object with a destructor: Qt must not be torn down while the loader unloads its libraries.
Module* loaded = nullptr;

void* createView(const KivoProject* project, void* window, KivoRunner runner)
{
    return contained([&]() -> void* {
        const QString folder = QDir::fromNativeSeparators(QString::fromWCharArray(project->dataFolder));
        Arguments arguments;
        for (const KivoText& argument : std::span(project->arguments, project->argumentCount))
            arguments.emplace_back(argument.utf8, argument.size);

        QCoreApplication::setLibraryPaths({folder + "/plugins"});
        loaded = new Module(folder, arguments, static_cast<HWND>(window), runner);
        return loaded->window.viewHandle();
    });
}

bool handleWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t* result)
{
    const auto handled = contained([&] { return loaded->window.handleMessage(message, wParam, lParam); });
    *result = handled.value_or(0);
    return handled.has_value();
}

void call(const char* method, KivoValue argument)
{
    contained([&] { loaded->channel.receive(method, argument); });
}

// Also serves for a change of the system's fonts: the app's own are bundled, and Qt looks after the rest.
void redraw()
{
    contained([] { loaded->window.view().update(); });
}

int runMessageLoop()
{
    contained([] { runApp(loaded->host); });
    return EXIT_FAILURE;
}

void destroyView()
{
    delete std::exchange(loaded, nullptr);
}

}  // namespace

void endProcess()
{
    endThisProcess(EXIT_SUCCESS);
}

}  // namespace kivo

extern "C" const KivoAppModule* KivoGetAppModule()
{
    static constexpr KivoAppModule kModule{
        .createView = kivo::createView,
        .handleWindowMessage = kivo::handleWindowMessage,
        .call = kivo::call,
        .redraw = kivo::redraw,
        .reloadFonts = kivo::redraw,
        .runMessageLoop = kivo::runMessageLoop,
        .destroyView = kivo::destroyView,
    };
    return &kModule;
}
