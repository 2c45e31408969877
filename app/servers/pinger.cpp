#include "app/servers/pinger.h"

#include "app/base/codecs.h"
#include "app/net/default_routes.h"
#include "app/net/name_resolution.h"
#include "app/platform/system_tools.h"

#include <QRegularExpression>

namespace kivo {
namespace {

constexpr Duration kLookupLifetime = 120s;
constexpr Duration kOutsideAddressLifetime = 5s;
/// A bound connect that fails faster than this may have failed because of its source address.
constexpr Duration kQuickFailure = 1500ms;
constexpr Duration kPingStartAllowance = 2s;

Task<std::optional<int>> timeConnect(Network& network, IpAddress address, quint16 port, std::optional<IpAddress> source,
                                     Duration limit)
{
    const auto socket = network.makeSocket();
    const Stopwatch stopwatch;
    if (co_await failureOf(withTimeLimit(socket->connect(address.toString(), port, source), limit)))
        co_return std::nullopt;
    co_return int(stopwatch.elapsed().count());
}

Task<std::optional<int>> timeEcho(Platform platform, IpAddress address, std::optional<IpAddress> source, Duration limit)
{
    // The number before "TTL=", in any language: "time=187ms", "time<1ms", "Zeit=5 ms".
    static const QRegularExpression replyTime(R"([=<](\d+)\s*[^\s=<]*\s+TTL=)");

    QStringList arguments{"-n", "1", "-w", QString::number(limit.count())};
    if (source)
        arguments << "-S" << source->toString();
    arguments << address.toString();
    const auto output = co_await orNone(runSystemTool(platform, limit + kPingStartAllowance, "ping", arguments));
    const auto time =
        output ? parseInteger(replyTime.match(QString::fromLatin1(output->bytes)).captured(1)) : std::nullopt;
    co_return time ? std::optional(int(*time)) : std::nullopt;
}

}  // namespace

Task<std::optional<int>> Pinger::measure(ServerEntry server, Duration limit)
{
    const MaybeAddress source = co_await cachedOutsideAddress();
    std::optional<int> time;
    if (const MaybeAddress address = co_await cachedLookup(server.address)) {
        time = co_await (server.isHysteria() ? timeEcho(platform_, *address, source, limit)
                                             : connectTime(*address, quint16(server.port), source, limit));
    }
    if (!time)
        lookupCache_.remove(server.address);  // The server may have moved.
    co_return time;
}

Task<std::optional<IpAddress>> Pinger::refreshOutsideAddress()
{
    outsideAddress_ = co_await findOutsideAddress(platform_);
    outsideAddressAge_ = Stopwatch();
    co_return std::as_const(outsideAddress_);
}

Task<Pinger::MaybeAddress> Pinger::cachedOutsideAddress()
{
    if (outsideAddressAge_ && outsideAddressAge_->elapsed() < kOutsideAddressLifetime)
        co_return std::as_const(outsideAddress_);
    co_return co_await outsideAddressRefresh_.join([this] { return refreshOutsideAddress(); });
}

Task<Pinger::MaybeAddress> Pinger::cachedLookup(const QString& host)
{
    auto lookup = lookupCache_.find(host);
    if (lookup == lookupCache_.end() || lookup->age.elapsed() >= kLookupLifetime) {
        lookup = lookupCache_.insert(host, Lookup());
        lookup->address.follow(resolveHost(platform_.network, host));
    }
    return lookup->address.wait();
}

Task<std::optional<int>> Pinger::connectTime(IpAddress address, quint16 port, MaybeAddress source, Duration limit)
{
    if (source) {
        const Stopwatch stopwatch;
        const auto time = co_await timeConnect(platform_.network, address, port, source, limit);
        if (time || stopwatch.elapsed() > kQuickFailure)
            co_return time;
        outsideAddressAge_.reset();
    }
    co_return co_await timeConnect(platform_.network, address, port, std::nullopt, limit);
}

}  // namespace kivo
