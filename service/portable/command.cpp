/*
 * Turns one line of the pipe protocol into a Command and fits reply text onto one line. A line is
 * compared whole with the commands that take no arguments, then by prefix with the others, whose
 * parsers consume the arguments from left to right. A bad size or port only clears `valid` and
 * leaves the verb, so that the caller can still answer for that command.
 */
#include "service/portable/command.h"

#include "service/portable/scanning.h"

#include <algorithm>
#include <utility>

namespace kivo::service {
namespace {

constexpr std::pair<std::string_view, Verb> kPlainCommands[] = {
    {"PING", Verb::ping},
    {"STOP", Verb::stop},
    {"STATUS", Verb::status},
    {"LOG", Verb::log},
    {"KILLSWITCH ON", Verb::killSwitchOn},
    {"KILLSWITCH OFF", Verb::killSwitchOff},
    {"APPLY", Verb::apply},
};

Command WithPayload(Verb verb, uint32_t size, uint32_t limit)
{
    Command command;
    command.verb = verb;
    // For START, 524288 bytes are accepted; 524289 and 0 are not.
    command.valid = size >= 1 && size <= limit;
    command.payloadSize = size;
    return command;
}

Command ParseUpdate(std::string_view arguments)
{
    Command command = WithPayload(Verb::update, ConsumeNumber<uint32_t>(arguments), kMaxDocumentSize);
    if (Consume(arguments, " "))
        command.signature = arguments;
    return command;
}

Command ParseFile(std::string_view arguments)
{
    const auto index = ConsumeNumber<uint32_t>(arguments);
    // "FILE 3" has no space after the index, so the size becomes 0 and the command invalid.
    const auto size = Consume(arguments, " ") ? ConsumeNumber<uint32_t>(arguments) : 0;
    Command command = WithPayload(Verb::file, size, kMaxFileSize);
    command.fileIndex = index;
    return command;
}

Command ParseLanPort(std::string_view arguments)
{
    Command command;
    command.verb = Verb::lanPort;
    // Noted before the number is consumed, so that a missing argument cannot pass for port 0,
    // which is a valid request.
    const bool given = !arguments.empty();
    command.port = ConsumeNumber<uint32_t>(arguments);
    const bool inRange = command.port == 0 || (command.port >= 1024 && command.port <= 65535);
    command.valid = given && arguments.empty() && inRange;
    return command;
}

}  // namespace

Command ParseCommand(std::string_view line)
{
    Command plain;
    for (const auto& [text, verb] : kPlainCommands) {
        // Only an exact match counts: "PING " with a trailing space stays unknown.
        if (line == text) {
            plain.verb = verb;
            return plain;
        }
    }

    std::string_view rest = line.substr(0, line.find('\0'));  // A NUL ends the arguments.
    if (Consume(rest, "START "))
        return WithPayload(Verb::start, ConsumeNumber<uint32_t>(rest), kMaxDocumentSize);
    if (Consume(rest, "UPDATE "))
        return ParseUpdate(rest);
    if (Consume(rest, "FILE "))
        return ParseFile(rest);
    if (Consume(rest, "LANPORT "))
        return ParseLanPort(rest);
    return plain;
}

std::string ReplyLine(std::string text)
{
    std::ranges::replace(text, '\r', ' ');
    std::ranges::replace(text, '\n', ' ');
    return text + '\n';
}

}  // namespace kivo::service
