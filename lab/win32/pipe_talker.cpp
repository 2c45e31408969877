// Lets a test talk to the service's pipe byte by byte. Prints "connected", then obeys its input, one answer line each:
//   "write <n>" followed by n bytes   "written" or "closed"
//   "read"                            the next reply line, or "closed"
// The connection ends with the input.

#include "common/service_pipe_name.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <iostream>
#include <string>

namespace {

HANDLE openPipe()
{
    for (int attempt = 0; attempt < 500; ++attempt, Sleep(20)) {
        const HANDLE pipe =
            CreateFileW(kivo::kServicePipeName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (pipe != INVALID_HANDLE_VALUE)
            return pipe;
    }
    return nullptr;
}

std::string writeInput(HANDLE pipe, DWORD size)
{
    std::string bytes(size, '\0');
    std::cin.read(bytes.data(), size);
    DWORD written = 0;
    return WriteFile(pipe, bytes.data(), size, &written, nullptr) ? "written" : "closed";
}

std::string readLine(HANDLE pipe)
{
    std::string line;
    char byte = 0;
    for (DWORD count = 0; ReadFile(pipe, &byte, 1, &count, nullptr) && count == 1; line += byte) {
        if (byte == '\n')
            return line;
    }
    return "closed";
}

}  // namespace

int wmain()
{
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    const HANDLE pipe = openPipe();
    if (!pipe)
        return 1;

    std::cout << "connected" << std::endl;
    for (std::string order; std::getline(std::cin, order);)
        std::cout << (order == "read" ? readLine(pipe) : writeInput(pipe, std::stoul(order.substr(6)))) << std::endl;
    return 0;
}
