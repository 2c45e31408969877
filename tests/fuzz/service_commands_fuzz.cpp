// Whatever a client sends, and however the reads split it, the service must find the same commands and payloads.

#include "service/portable/command.h"
#include "service/portable/stream_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

using namespace kivo::service;

static std::vector<std::pair<Command, std::string>> readAll(std::string_view input, size_t readSize)
{
    const auto source = [&](std::span<char> buffer) {
        const size_t count = input.copy(buffer.data(), std::min(buffer.size(), readSize));
        input.remove_prefix(count);
        return count;
    };
    StreamReader reader(source, {readSize, StreamReader::kCommandLimits.unfinishedLine});

    std::vector<std::pair<Command, std::string>> requests;
    while (const auto line = reader.ReadLine()) {
        const Command command = ParseCommand(*line);
        if (command.valid && command.payloadSize > (command.verb == Verb::file ? kMaxFileSize : kMaxDocumentSize))
            std::abort();
        const auto payload = reader.ReadPayload(std::min<size_t>(command.payloadSize, 4096));
        if (!payload)
            break;
        requests.emplace_back(command, *payload);
    }
    return requests;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Beyond the line limit the outcome may depend on the reads.
    const std::string_view input(reinterpret_cast<const char*>(data),
                                 std::min(size, StreamReader::kCommandLimits.unfinishedLine));
    if (readAll(input, 3) != readAll(input, StreamReader::kCommandLimits.chunk))
        std::abort();
    return 0;
}
