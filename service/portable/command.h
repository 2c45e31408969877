#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kivo::service {

enum class Verb { unknown, ping, stop, status, log, killSwitchOn, killSwitchOff, start, update, file, lanPort, apply };

inline constexpr uint32_t kMaxDocumentSize = 512 * 1024;  // A core configuration or an update's file list.
inline constexpr uint32_t kMaxFileSize = 256 * 1024 * 1024;

/// One line of the pipe protocol, taken apart.
struct Command {
    Verb verb = Verb::unknown;
    bool valid = true;         ///< False when the payload size or the port is not acceptable.
    uint32_t payloadSize = 0;  ///< START, UPDATE and FILE.
    uint32_t fileIndex = 0;    ///< FILE.
    uint32_t port = 0;         ///< LANPORT.
    std::string signature;     ///< UPDATE.

    bool operator==(const Command&) const = default;
};

Command ParseCommand(std::string_view line);

/// The bytes of a reply: always exactly one line, whatever `text` holds.
std::string ReplyLine(std::string text);

}  // namespace kivo::service
