/*
 * Carries out the commands of one connected client, strictly in turn. Each line is read, parsed
 * and dispatched to the core, the kill switch, the firewall or an update, and the outcome goes
 * back as one reply line before the next line is read. START, UPDATE and FILE are followed by raw
 * bytes that come from the same reader as the lines, so a payload that is refused or incomplete
 * ends the conversation. The tunnel belongs to the caller and outlives the connection, whereas the
 * update session ends with it.
 */
#include "service/pipe_connection.h"

#include "service/files.h"
#include "service/lan_firewall.h"
#include "service/portable/command.h"
#include "service/portable/stream_reader.h"
#include "service/signals.h"
#include "service/update_session.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace kivo::service {
namespace {

constexpr DWORD kDrainTimeoutMs = 2'000;
// The cancel repeats because one that fires while no I/O is pending has no effect.
constexpr DWORD kCancelIntervalMs = 100;

struct Reply {
    std::string text;
    bool endsConnection = false;
};

Reply Answer(const Status& status)
{
    return {status.Ok() ? "OK" : "ERR " + status.error};
}

/// For a payload that was refused or cut short: what follows on the pipe cannot be told from a command.
Reply HangUp(const std::string& error)
{
    return {"ERR " + error, true};
}

void CALLBACK CancelPipeIo(void* pipe, BOOLEAN)
{
    CancelIoEx(pipe, nullptr);
}

/// Waits until the client has read what was written, which the disconnect would discard. The flush has no time limit
/// of its own, so a timer cancels it; the service's stop sequence does so sooner.
void Drain(HANDLE pipe)
{
    HANDLE timer = nullptr;
    // Without a timer the flush could block for as long as the client does not read, so it is
    // skipped.
    if (!CreateTimerQueueTimer(&timer, nullptr, CancelPipeIo, pipe, kDrainTimeoutMs, kCancelIntervalMs, 0))
        return;
    FlushFileBuffers(pipe);
    // Without that wait a late callback could cancel the I/O of the next client on the same pipe.
    DeleteTimerQueueTimer(nullptr, timer, INVALID_HANDLE_VALUE);  // Also waits for a callback under way.
}

class PipeConnection {
public:
    PipeConnection(HANDLE pipe, Tunnel& tunnel)
        : pipe_(pipe), input_(std::bind_front(ReadSome, pipe), StreamReader::kCommandLimits), tunnel_(tunnel)
    {
        // Stays empty when the query fails; TakeOwnership then leaves the previous owner in place.
        if (ULONG session = 0; GetNamedPipeClientSessionId(pipe, &session))
            clientSession_ = session;
    }

    void Serve()
    {
        // Covers a stop between commands; a read that is already blocked is ended by the
        // cancellation in the stop sequence.
        while (!g_stopping) {
            const std::optional<std::string> line = input_.ReadLine();
            if (!line)
                return;
            const Reply reply = Execute(ParseCommand(*line));
            WriteAll(pipe_, ReplyLine(reply.text));  // A broken connection shows at the next read.
            if (reply.endsConnection)
                return Drain(pipe_);
        }
    }

    // Has to be asked after Serve has returned but before the connection, and the update session
    // with it, is destroyed.
    bool RestartDue() const { return update_.ServiceProgramReplaced(); }

private:
    Reply Execute(const Command& command)
    {
        switch (command.verb) {
        case Verb::ping:
            return {"OK kivovpn-service 3"};
        case Verb::stop:
            tunnel_.core.Stop();
            return {"OK"};
        case Verb::status:
            return {tunnel_.core.IsRunning() ? "OK running" : "OK stopped"};
        case Verb::log:
            return {"OK " + tunnel_.core.TakeLog()};
        case Verb::killSwitchOn:
            TakeOwnership();
            return Answer(tunnel_.killSwitch.EnableKillSwitch());
        case Verb::killSwitchOff:
            tunnel_.killSwitch.CloseFilterEngine();
            return {"OK"};
        case Verb::start:
            return StartCore(command);
        case Verb::update:
            return BeginUpdate(command);
        case Verb::file:
            return StoreFile(command);
        case Verb::lanPort:
            return Answer(command.valid ? SetLanFirewallRules(command.port) : Failure("bad port"));
        case Verb::apply:
            // The core is stopped before the update is applied, and nothing here starts it again,
            // whether or not the update succeeds.
            tunnel_.core.Stop();
            return Answer(update_.Apply());
        case Verb::unknown:
            break;
        }
        return Answer(Failure("unknown command"));
    }

    Reply StartCore(const Command& command)
    {
        const std::optional<std::string> configuration = ReadPayload(command);
        if (!configuration)
            return HangUp("bad config size");
        // Ownership moves only once the whole configuration has arrived, but before it is known
        // whether the core starts.
        TakeOwnership();
        return Answer(tunnel_.core.Start(*configuration));
    }

    Reply BeginUpdate(const Command& command)
    {
        const std::optional<std::string> manifest = ReadPayload(command);
        if (!manifest)
            return HangUp("bad manifest size");
        return Answer(update_.Begin(*manifest, command.signature));
    }

    // A command marked invalid passes over the check against the list and fails in ReadPayload
    // instead. So a size of 0 is answered with "bad file size", while an acceptable size that the
    // list does not name gets the reason from Expects. Both hang up, since the client may already
    // be sending the bytes.
    Reply StoreFile(const Command& command)
    {
        // Memory for a file is spent only on a size that a signed list names.
        if (const Status expected = update_.Expects(command.fileIndex, command.payloadSize);
            command.valid && !expected.Ok())
            return HangUp(expected.error);
        const std::optional<std::string> bytes = ReadPayload(command);
        if (!bytes)
            return HangUp("bad file size");
        return Answer(update_.StoreFile(command.fileIndex, *bytes));
    }

    std::optional<std::string> ReadPayload(const Command& command)
    {
        // The reader is never asked for a size that the parser has refused, so the limits in the
        // parser also bound the memory used here.
        return command.valid ? input_.ReadPayload(command.payloadSize) : std::nullopt;
    }

    void TakeOwnership() { tunnel_.ownerSession = clientSession_.value_or(tunnel_.ownerSession); }

    const HANDLE pipe_;
    StreamReader input_;
    Tunnel& tunnel_;
    UpdateSession update_{GetServiceDirectory()};
    std::optional<uint32_t> clientSession_;
};

}  // namespace

bool HandlePipeClient(HANDLE pipe, Tunnel& tunnel)
{
    PipeConnection connection(pipe, tunnel);
    connection.Serve();
    return connection.RestartDue();
}

}  // namespace kivo::service
