// Stands in for a Windows program that Wine lacks: describes its own start to the lab (lab/relay.py), passes its
// input on, and gives the lab's output and exit code as its own. When either side goes away, the other ends too.
//
// A frame is a kind (one letter), a size (32 bits) and that many bytes. Texts are UTF-16.
//
// The lab may also ask it to hold a listening port and pass each connection on to a Linux program, led by a PROXY
// header that names the caller. The port then closes the moment this process ends, as that of a real program would.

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

// The release tool finds the JSON names that a core knows as text in its xray.exe. Where this program stands in for
// xray.exe, the core behind it (lab/programs/xray.py) knows the TUN inbound's leak block.
extern "C" [[gnu::used]] const char kivoCoreKnows[] = "autoSystemWfpBlockLeak";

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
    listen = 'L',  // "<port> <port on 127.0.0.1 to pass connections to>", in ASCII.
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

std::string addressText(const sockaddr_in& address)
{
    std::array<char, 16> text{};
    const auto* bytes = reinterpret_cast<const unsigned char*>(&address.sin_addr);
    std::snprintf(text.data(), text.size(), "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text.data();
}

void pump(SOCKET from, SOCKET to)
{
    std::array<char, 16384> buffer{};
    for (int count; (count = recv(from, buffer.data(), static_cast<int>(buffer.size()), 0)) > 0;) {
        if (send(to, buffer.data(), count, 0) != count)
            break;
    }
    shutdown(to, SD_SEND);
}

void passConnection(SOCKET caller, u_short target)
{
    sockaddr_in callerAddress{}, localAddress{};
    int size = sizeof callerAddress;
    getpeername(caller, reinterpret_cast<sockaddr*>(&callerAddress), &size);
    size = sizeof localAddress;
    getsockname(caller, reinterpret_cast<sockaddr*>(&localAddress), &size);

    const SOCKET program = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(target);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(program, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        const std::string header = "PROXY TCP4 " + addressText(callerAddress) + ' ' + addressText(localAddress) + ' ' +
                                   std::to_string(ntohs(callerAddress.sin_port)) + ' ' +
                                   std::to_string(ntohs(localAddress.sin_port)) + "\r\n";
        send(program, header.data(), static_cast<int>(header.size()), 0);
        std::thread back(pump, program, caller);
        pump(caller, program);
        back.join();
    }
    closesocket(program);
    closesocket(caller);
}

/// Listens before it returns, so that the port is open by the time the program says that it has started.
void holdPort(const std::string& order)
{
    unsigned port = 0, target = 0;
    if (std::sscanf(order.c_str(), "%u %u", &port, &target) != 2)
        return;
    const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, SOMAXCONN) != 0) {
        std::fprintf(stderr, "relay: cannot listen on port %u\n", port);
        return;
    }
    std::thread([listener, target] {
        for (SOCKET caller; (caller = accept(listener, nullptr, nullptr)) != INVALID_SOCKET;)
            std::thread(passConnection, caller, static_cast<u_short>(target)).detach();
    }).detach();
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
        if (kind == Frame::listen) {
            holdPort(payload);
            continue;
        }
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
