/*
 * Tells which way the core would send a connection, by building the core's document and matching
 * its rules here instead of asking a running core. Typed text is first parsed into a host or
 * address with a port. The check then runs on a worker: it builds the document together with a
 * record of where each rule came from, matches the target once per address that could be connected
 * to, and turns each hit into a verdict with its reason.
 */
#include "app/corecfg/route_check.h"

#include "app/base/codecs.h"
#include "app/base/host_name.h"
#include "app/corecfg/core_config.h"
#include "app/corecfg/geo_reader.h"
#include "app/corecfg/inbounds.h"
#include "app/corecfg/rule_matcher.h"

#include <QHash>
#include <QRegularExpression>

namespace kivo {
namespace {

struct HostAndPort {
    QString host;
    std::optional<QString> port;
};

// Splits "[::1]:8080" into "::1" and "8080", and "example.com:81" into "example.com" and "81". An
// opening bracket that is never closed gives none.
std::optional<HostAndPort> splitAuthority(const QString& authority)
{
    if (authority.startsWith('[')) {
        const qsizetype end = authority.indexOf(']');
        if (end < 0)
            return std::nullopt;
        const QString rest = authority.sliced(end + 1);
        return HostAndPort{authority.sliced(1, end - 1),
                           rest.startsWith(':') ? std::optional(rest.sliced(1)) : std::nullopt};
    }
    // Exactly one colon sets off a port. With more, as in "2001:db8::1", the whole text is a bare
    // IPv6 address without a port.
    if (authority.count(':') == 1)
        return HostAndPort{authority.section(':', 0, 0), authority.section(':', 1)};
    return HostAndPort{authority};
}

// The tracker must come from the same build as the matched document, since the hit's rule index is
// looked up in its origins.
RouteVerdict toRouteVerdict(const RuleHit& hit, const RuleOriginTracker& tracker)
{
    static const QHash<QString, RouteReason> kReasons = {
        {"rest", RouteReason::everythingElse},    {"service", RouteReason::serviceRule},
        {"private", RouteReason::localNetwork},   {"onlyRest", RouteReason::onlyChosen},
        {"onlyApps", RouteReason::chosenApp},     {"user", RouteReason::userRule},
        {"directApps", RouteReason::excludedApp}, {"ipv6", RouteReason::ipv6},
    };

    RouteVerdict verdict{.kind = hit.kind, .entry = hit.entry, .approximate = hit.approximate};
    if (hit.ruleIndex) {
        // An origin is a word, with a number after a colon for user rules: "user:2" gives the
        // reason userRule and index 2. A word that the table lacks gives the reason "other".
        const QString& origin = tracker.origins.at(*hit.ruleIndex);
        verdict.reason = kReasons.value(origin.section(':', 0, 0), RouteReason::other);
        if (verdict.reason == RouteReason::userRule)
            verdict.userRuleIndex = origin.section(':', 1).toInt();
    }
    if (tracker.appServers.contains(hit.outboundTag))
        verdict.server = tracker.appServers.value(hit.outboundTag);
    return verdict;
}

// Leaves out the entry and the approximate mark, so two addresses that hit different entries of
// the same user rule still count as one route.
bool sameRoute(const RouteVerdict& a, const RouteVerdict& b)
{
    return a.kind == b.kind && a.reason == b.reason && a.userRuleIndex == b.userRuleIndex && a.server == b.server;
}

/// The addresses that the core would be handed, one connection each. A program behind the TUN adapter connects to an
/// address, and only over IPv4; one that uses the proxy hands over the name.
QList<std::optional<IpAddress>> connectionAddresses(const RouteCheckTarget& target, const QList<IpAddress>& addresses,
                                                    bool tun)
{
    if (!tun || addresses.isEmpty())
        return {target.address};

    QList<std::optional<IpAddress>> reachable;
    for (const IpAddress& address : addresses) {
        if (address.unmapped().isV4())
            reachable.append(address);
    }
    return reachable;
}

RouteCheckResult evaluateRoute(const RouteCheckSetup& setup, const RouteCheckTarget& target,
                               const QList<IpAddress>& resolved, const GeoCatalog& geoCatalog)
{
    RuleOriginTracker tracker;
    const Json document = buildCoreConfig(setup.server,
                                          {.tun = setup.tun,
                                           .split = setup.split,
                                           .serviceRules = setup.serviceRules,
                                           .serverTemplate = setup.serverTemplate,
                                           .geoCatalog = geoCatalog},
                                          &tracker);
    GeoDataReader geoData = GeoDataReader::open(geoCatalog.folder);
    const QList<IpAddress> addresses = target.address ? QList{*target.address} : resolved;

    RouteCheckResult result{.server = setup.server, .tun = setup.tun, .unresolved = addresses.isEmpty()};
    // Matches one program's connection for each address. The first verdict is the one returned;
    // the others only set the flag that the route varies. The query keeps the full resolved list
    // throughout, while its address changes with each turn.
    const auto verdictFor = [&](const QString& program) {
        RouteQuery query{.inboundTag = setup.tun ? kTunInboundTag : kHttpInboundTag,
                         .domain = target.address ? QString() : target.host,
                         .resolved = addresses,
                         .port = target.port,
                         .process = program};
        std::optional<RouteVerdict> first;
        for (const auto& address : connectionAddresses(target, addresses, setup.tun)) {
            query.address = address;
            const RouteVerdict verdict = toRouteVerdict(matchRoutingRules(document, query, geoData), tracker);
            if (!first)
                first = verdict;
            result.variesByAddress |= !sameRoute(*first, verdict);
        }
        // There is no verdict only when the TUN adapter is on and the target has nothing but IPv6
        // addresses.
        return first.value_or(RouteVerdict{.kind = RouteKind::block, .reason = RouteReason::ipv6});
    };

    result.verdict = verdictFor({});
    if (!setup.split.onlyApps.isEmpty())
        result.chosenVerdict = verdictFor(setup.split.onlyApps.first());
    return result;
}

}  // namespace

std::optional<RouteCheckTarget> parseRouteCheckInput(const QString& text)
{
    static const QRegularExpression kUrl("^(?:([A-Za-z][A-Za-z0-9+.-]*)://)?([^/?#]*)");

    const auto url = kUrl.match(text.trimmed());
    const QString scheme = url.captured(1).toLower();
    const auto parts = splitAuthority(url.captured(2).section('@', -1));
    if (!parts)
        return std::nullopt;

    const int defaultPort = scheme == u"http" || scheme == u"ws" ? 80 : 443;
    const auto port = parts->port ? parsePort(*parts->port) : defaultPort;
    if (!port)
        return std::nullopt;
    // An address is tried before a name and is stored in its normal text form.
    if (const auto address = IpAddress::parse(parts->host))
        return RouteCheckTarget{address->toString(), address, *port};

    // One trailing dot is dropped, so "Example.COM." becomes "example.com".
    const QString name = parts->host.toLower().chopped(parts->host.endsWith('.') ? 1 : 0);
    const auto host = isDomainName(name) ? hostToAscii(name) : std::nullopt;
    return host ? std::optional(RouteCheckTarget{.host = *host, .port = *port}) : std::nullopt;
}

// Takes its arguments by value, because the coroutine may go on after the caller's own objects are
// gone.
Task<RouteCheckResult> runRouteCheck(RouteCheckSetup setup, RouteCheckTarget target, QList<IpAddress> resolved)
{
    const GeoCatalog geoCatalog = co_await geoCatalogFor(setup.coreFolder);
    // The lambda can capture by reference: the coroutine's frame holds all four objects while it
    // waits for the worker.
    co_return co_await runOnWorker([&] { return evaluateRoute(setup, target, resolved, geoCatalog); });
}

}  // namespace kivo
