/*
 * Cuts lines and counted payloads from one buffer, which keeps the bytes that were read but not
 * yet handed out, so a payload may arrive in the same read as the line before it.
 */
#include "service/portable/stream_reader.h"

#include <algorithm>
#include <utility>

namespace kivo::service {

StreamReader::StreamReader(Source source, Limits limits) : source_(std::move(source)), limits_(limits) {}

std::optional<std::string> StreamReader::ReadLine()
{
    size_t end = buffer_.find('\n');
    while (end == std::string::npos) {
        const size_t searched = buffer_.size();
        // The limit is checked before a read, not after it: with 4096 held and a chunk of 8192,
        // one more read is made and the buffer can reach 12288 bytes.
        if (searched > limits_.unfinishedLine || !AppendFromSource(buffer_, limits_.chunk))
            return std::nullopt;
        // The bytes before `searched` hold no line feed, so only the new ones are looked at.
        end = buffer_.find('\n', searched);
    }

    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    if (line.ends_with('\r'))
        line.pop_back();
    return line;
}

std::optional<std::string> StreamReader::ReadPayload(size_t size)
{
    constexpr size_t kLargestRead = 1024 * 1024;

    std::string payload = buffer_.substr(0, size);
    buffer_.erase(0, payload.size());
    payload.reserve(size);
    while (payload.size() < size) {
        if (!AppendFromSource(payload, std::min(size - payload.size(), kLargestRead)))
            return std::nullopt;
    }
    return payload;
}

bool StreamReader::AppendFromSource(std::string& bytes, size_t atMost)
{
    const size_t held = bytes.size();
    bytes.resize(held + atMost);
    const size_t count = source_(std::span(bytes).subspan(held));
    bytes.resize(held + count);
    return count > 0;
}

}  // namespace kivo::service
