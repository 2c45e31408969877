#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace kivo::service {

/// Cuts lines and counted payloads from a blocking byte stream: a client's commands, or the core's output.
class StreamReader {
public:
    /// Fills the front of the buffer and returns how much of it; 0 means that the stream has ended or failed.
    using Source = std::function<size_t(std::span<char>)>;

    struct Limits {
        size_t chunk;           ///< Bytes asked for at a time while looking for a line's end.
        size_t unfinishedLine;  ///< No further read is made once more than this is held without a line feed.
    };
    static constexpr Limits kCommandLimits{8192, 4096};
    static constexpr Limits kCoreOutputLimits{4096, SIZE_MAX};

    StreamReader(Source source, Limits limits);

    /// The next line without its LF or CR LF; nothing when the stream ends first or the line is too long.
    std::optional<std::string> ReadLine();

    /// Exactly the next `size` bytes; nothing when the stream ends first.
    std::optional<std::string> ReadPayload(size_t size);

private:
    bool AppendFromSource(std::string& bytes, size_t atMost);

    Source source_;
    Limits limits_;
    std::string buffer_;
};

}  // namespace kivo::service
