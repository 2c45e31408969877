// Stands in for a Windows program that Wine lacks: describes its own start to the lab (lab/relay.py), passes its
// input on, and gives the lab's output and exit code as its own. When either side goes away, the other ends too.
//
// A frame is a kind (one letter), a size (32 bits) and that many bytes. Texts are UTF-16.

#include <winsock2.h>
#include <windows.h>

#include <tlhelp32.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace {

constexpr u_short kLabPort = 47000;
constexpr UINT kLabUnreachable = 125;

enum class Frame : char {
    programPath = 'N',
    argument = 'A',
    variable = 'V',
    process = 'P',
    go = 'G',
    input = 'I',  // Empty at the end of the input.
    interruption = 'B',
    output = 'O',
    error = 'E',
    exitCode = 'X',
};

SOCKET lab = INVALID_SOCKET;
std::mutex sending;

bool connectToLab()
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    lab = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kLabPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return connect(lab, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

void sendFrame(Frame kind, std::string_view payload)
{
    const auto size = static_cast<std::uint32_t>(payload.size());
    std::string frame(1, static_cast<char>(kind));
    frame.append(reinterpret_cast<const char*>(&size), sizeof size).append(payload);
    const std::scoped_lock lock(sending);
    send(lab, frame.data(), static_cast<int>(frame.size()), 0);
}

void sendText(Frame kind, std::wstring_view text)
{
    sendFrame(kind, {reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)});
}

bool receive(void* buffer, std::size_t size)
{
    for (auto* next = static_cast<char*>(buffer); size > 0;) {
        const int count = recv(lab, next, static_cast<int>(size), 0);
        if (count <= 0)
            return false;
        next += count;
        size -= static_cast<std::size_t>(count);
    }
    return true;
}

void sendProcesses()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        sendText(Frame::process, std::to_wstring(entry.th32ProcessID) + L' ' +
                                     std::to_wstring(entry.th32ParentProcessID) + L' ' + entry.szExeFile);
    }
    CloseHandle(snapshot);
}

void describeStart(int argc, wchar_t** argv, wchar_t** variables)
{
    std::array<wchar_t, 4096> path{};
    GetModuleFileNameW(nullptr, path.data(), path.size());
    sendText(Frame::programPath, path.data());
    for (int i = 1; i < argc; ++i)
        sendText(Frame::argument, argv[i]);
    for (; *variables; ++variables)
        sendText(Frame::variable, *variables);
    sendProcesses();
    sendText(Frame::go, std::to_wstring(GetCurrentProcessId()));
}

void passInput()
{
    std::array<char, 16384> buffer{};
    DWORD count = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer.data(), buffer.size(), &count, nullptr) && count > 0)
        sendFrame(Frame::input, {buffer.data(), count});
    sendFrame(Frame::input, {});
}

BOOL WINAPI passInterruption(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    sendFrame(Frame::interruption, {});
    return TRUE;
}

UINT relayOutput()
{
    Frame kind{};
    std::uint32_t size = 0;
    while (receive(&kind, sizeof kind) && receive(&size, sizeof size)) {
        if (kind == Frame::exitCode) {
            UINT code = 0;
            return receive(&code, sizeof code) ? code : kLabUnreachable;
        }
        std::string payload(size, '\0');
        if (!receive(payload.data(), size))
            break;
        DWORD written = 0;
        WriteFile(GetStdHandle(kind == Frame::error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE), payload.data(), size,
                  &written, nullptr);
    }
    return kLabUnreachable;
}

}  // namespace

int wmain(int argc, wchar_t** argv, wchar_t** variables)
{
    if (!connectToLab()) {
        std::fputs("this program works only inside the lab\n", stderr);
        return kLabUnreachable;
    }
    describeStart(argc, argv, variables);
    SetConsoleCtrlHandler(passInterruption, TRUE);
    std::thread(passInput).detach();
    TerminateProcess(GetCurrentProcess(), relayOutput());  // The input thread may be blocked in a read for good.
}
