// answer_probe SECONDS: asks the app's main window every 10 ms whether its thread answers, for so many seconds. It
// prints the local time and length of each wait over 50 ms, then the longest wait in milliseconds. The main window's
// thread is the app's UI thread. It fails when an answer takes more than 5 s.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>

namespace {

BOOL CALLBACK findMainWindow(HWND window, LPARAM found)
{
    wchar_t title[32]{};
    GetWindowTextW(window, title, 32);
    if (std::wcsncmp(title, L"KivoVPN ", 8) != 0 || title[8] < L'0' || title[8] > L'9')
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

double secondsSince(LARGE_INTEGER start)
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return double(now.QuadPart - start.QuadPart) / double(frequency.QuadPart);
}

}  // namespace

int wmain(int count, wchar_t** arguments)
{
    const double seconds = count == 2 ? _wtof(arguments[1]) : 10;
    HWND window = nullptr;
    EnumWindows(findMainWindow, reinterpret_cast<LPARAM>(&window));
    if (!window)
        return 1;

    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    double longest = 0;
    while (secondsSince(start) < seconds) {
        LARGE_INTEGER asked;
        QueryPerformanceCounter(&asked);
        DWORD_PTR answer = 0;
        if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer))
            return 2;
        const double waited = 1000 * secondsSince(asked);
        if (waited > 50) {
            SYSTEMTIME time;
            GetLocalTime(&time);
            std::printf("%02d:%02d:%02d.%03d %.1f\n", time.wHour, time.wMinute, time.wSecond, time.wMilliseconds,
                        waited);
        }
        longest = std::max(longest, waited);
        Sleep(10);
    }
    std::printf("%.1f\n", longest);
    return 0;
}
