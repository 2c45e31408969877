// kivovpn.exe: restores the system proxy, hands a link to the running instance, or becomes that instance.

#include "common/app_module.h"
#include "common/version.h"
#include "common/win32_handle.h"
#include "runner/launch.h"
#include "runner/win32/main_window.h"
#include "runner/win32/single_instance.h"
#include "runner/win32/system_proxy.h"

#include <windows.h>

#include <io.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace kivo::runner {
namespace {

constexpr POINT kWindowOrigin{10, 10};
constexpr Size kWindowSize{436, 700};
constexpr DWORD kLongestText = 32767;

// Empty for a text that is not UTF-16.
std::string Utf8FromUtf16(std::wstring_view text)
{
    text = text.substr(0, kLongestText);
    std::string bytes(text.size() * 3, '\0');
    bytes.resize(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                     bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr));
    return bytes;
}

Arguments GetCommandLineArguments()
{
    int count = 0;
    const win32::LocalMemory<wchar_t**> words(CommandLineToArgvW(GetCommandLineW(), &count));
    Arguments arguments;
    for (int i = 1; words && i < count; ++i)
        arguments.push_back(Utf8FromUtf16(words.get()[i]));
    return arguments;
}

// The app module uses the same C runtime, so its streams follow.
void OpenDebugConsole()
{
    if (!AllocConsole())
        return;
    if (!std::freopen("CONOUT$", "w", stdout))
        _dup2(_fileno(stdout), 1);
    if (!std::freopen("CONOUT$", "w", stderr))
        _dup2(_fileno(stdout), 2);
}

std::wstring DataFolder()
{
    std::wstring program(kLongestText, L'\0');
    program.resize(GetModuleFileNameW(nullptr, program.data(), kLongestText));
    return program.substr(0, program.rfind(L'\\')) + L"\\data";
}

// The module stays loaded until the process ends. No library is looked for in the working folder or on PATH.
const KivoAppModule* LoadAppModule(const std::wstring& dataFolder)
{
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    AddDllDirectory(dataFolder.c_str());
    HMODULE library = LoadLibraryW((dataFolder + L"\\app.dll").c_str());
    auto* entry = library ? reinterpret_cast<void*>(GetProcAddress(library, "KivoGetAppModule")) : nullptr;
    return entry ? reinterpret_cast<decltype(&KivoGetAppModule)>(entry)() : nullptr;
}

int HostApp(const Arguments& arguments)
{
    const std::wstring dataFolder = DataFolder();
    const KivoAppModule* app = LoadAppModule(dataFolder);
    if (!app)
        return EXIT_FAILURE;

    MainWindow window(*app, {dataFolder, arguments});
    if (!window.Create(L"KivoVPN " KIVO_VERSION, kWindowOrigin, kWindowSize))
        return EXIT_FAILURE;
    window.SetQuitOnClose(true);
    return app->runMessageLoop();
}

int Run()
{
    const Arguments arguments = GetCommandLineArguments();
    const Launch launch = ReadLaunch(arguments);
    if (launch.restoreProxy) {
        RestoreSystemProxy();
        return EXIT_SUCCESS;
    }
    if (!ClaimSingleInstance(launch.waitForPreviousInstance)) {
        if (launch.handOverLink)
            HandOverLink(*launch.handOverLink);
        return EXIT_SUCCESS;
    }

    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent())
        OpenDebugConsole();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int exitCode = HostApp(arguments);
    CoUninitialize();
    return exitCode;
}

}  // namespace
}  // namespace kivo::runner

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int)
{
    return kivo::runner::Run();
}
