/*
 * Answers the service's line protocol in memory. A client gets a connection from open(), and each
 * exchange becomes a request whose reply comes from a script or from execute(), after a delay on a
 * timer. Connection and service share one pointer cell: the connection owns it, the service
 * watches it weakly to know whether a client is there, and crash() sets it to null, which the
 * connection checks before it touches the service.
 */
#include "tests/fakes/platform/fake_service.h"

namespace kivo {

class FakeService::Connection final : public ServiceConnection {
public:
    explicit Connection(FakeService& service) : service_(std::make_shared<FakeService*>(&service))
    {
        service.client_ = service_;
    }

    ~Connection() override
    {
        // An exchange that is still waiting ends without a reply instead of hanging.
        reply_.resolve(std::nullopt);
        if (FakeService* service = *service_)
            service->coreRunning &= service->killSwitchOn;
    }

    Task<std::optional<QByteArray>> exchange(QByteArray bytes, Duration timeout) override
    {
        reply_ = {};
        // The bytes must contain a line break. "START\n{}" gives the line "START" and the payload
        // "{}"; further breaks belong to the payload.
        const qsizetype end = bytes.indexOf('\n');
        if (*service_)
            receive({QString::fromUtf8(bytes.first(end)), bytes.sliced(end + 1)}, timeout);
        else
            reply_.resolve(std::nullopt);
        return reply_.wait();
    }

private:
    void receive(const Request& request, Duration timeout)
    {
        (*service_)->requests.append(request);
        const Script script = (*service_)->takeScript(request.line);
        // The shorter time wins: a script of 10 s against a limit of 5 s ends after 5 s without a
        // reply, and so does a script of exactly 5 s. Such a command is recorded but not carried
        // out.
        timer_.startOnce(std::min(script.after, timeout), [=, this] {
            if (!*service_ || script.after >= timeout)
                return reply_.resolve(std::nullopt);
            // A scripted reply replaces the execution, so an "OK" scripted for START neither
            // starts the core nor stores the config.
            reply_.resolve((script.reply ? *script.reply : (*service_)->execute(request)).toUtf8());
        });
    }

    const std::shared_ptr<FakeService*> service_;  // Points to null once the service has gone.
    Promise<std::optional<QByteArray>> reply_;
    Timer timer_;
};

Task<std::unique_ptr<ServiceConnection>> FakeService::open()
{
    const Stopwatch waited;
    while (!installed || connected()) {
        // `installed` is read anew on each turn, so a test may change it during the wait. Giving
        // up yields a null connection.
        if (waited.elapsed() >= (installed ? 6s : 2s))
            co_return std::unique_ptr<ServiceConnection>();
        co_await delay(250ms);
    }
    co_return std::make_unique<Connection>(*this);
}

void FakeService::crash()
{
    // Clearing `client_` makes connected() false at once, although the client may still hold its
    // connection. The destructor relies on this too, as a connection can outlive the service.
    if (const auto client = std::exchange(client_, {}).lock())
        *client = nullptr;
    coreRunning = false;
    killSwitchOn = false;
}

QStringList FakeService::commands() const
{
    QStringList lines;
    for (const Request& request : requests)
        lines.append(request.line);
    return lines;
}

FakeService::Script FakeService::takeScript(const QString& line)
{
    // Prefixes are tried in sorted order and used-up lists are skipped. With scripts for both "ST"
    // and "START", a START takes the one for "ST" first.
    for (auto [prefix, scripts] : scripts_.asKeyValueRange()) {
        if (line.startsWith(prefix) && !scripts.isEmpty()) {
            if (line.startsWith("START"))
                coreRunning = false;  // The service stops the old core whatever becomes of the new one.
            return scripts.takeFirst();
        }
    }
    return {.after = latency};
}

QString FakeService::execute(const Request& request)
{
    const QString verb = request.line.section(' ', 0, 0);
    const QString argument = request.line.section(' ', 1);
    if (verb == "PING")
        return "OK kivovpn-service 3";
    if (verb == "STATUS")
        return coreRunning ? "OK running" : "OK stopped";
    if (verb == "LOG")
        return "OK " + std::exchange(log, {}).join(u'\x1f');

    if (verb == "START") {
        // Without a judge every document is accepted. A refusal stops the core but leaves `config`
        // at the last document that started.
        if (const auto failure = judge ? judge(request.payload) : std::nullopt) {
            coreRunning = false;
            return "ERR " + *failure;
        }
        coreRunning = true;
        config = request.payload;
        if (onCoreStarted)
            onCoreStarted();
    } else if (verb == "STOP" || verb == "APPLY") {
        coreRunning = false;
    } else if (verb == "KILLSWITCH") {
        // Anything but exactly "ON" switches it off.
        killSwitchOn = argument == "ON";
    } else if (verb == "LANPORT") {
        lanPort = argument.toInt();
    } else if (verb != "UPDATE" && verb != "FILE") {
        return "ERR unknown command";
    }
    return "OK";
}

}  // namespace kivo
