#include "app/corecfg/list_conditions.h"

#include "app/corecfg/config_json.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace kivo {
namespace {

/// `token` is a list's name, then "@" and an attribute for each one that an entry must have.
RuleMatch matchGeosite(const QString& token, const QString& host, GeoDataReader& geoData)
{
    QStringList attributes = token.toLower().split('@');
    const auto* entries = geoData.geositeEntries(attributes.takeFirst());
    if (!entries)
        return RuleMatch::undecidable;
    return matchAny(*entries, [&](const GeoDomainEntry& entry) {
        const auto has = [&](const QString& attribute) { return entry.attributes.contains(attribute); };
        return std::ranges::all_of(attributes, has) ? entry.matches(host) : RuleMatch::no;
    });
}

RuleMatch matchDomainEntry(const QString& entry, const QString& host, GeoDataReader& geoData)
{
    static const QHash<QString, GeoDomainKind> kKinds = {
        {"regexp:", GeoDomainKind::regex},
        {"domain:", GeoDomainKind::domain},
        {"full:", GeoDomainKind::full},
        {"keyword:", GeoDomainKind::keyword},
    };

    const QString prefix = entry.first(entry.indexOf(':') + 1);
    const QString value = entry.sliced(prefix.size());
    if (kKinds.contains(prefix))
        return GeoDomainEntry{kKinds.value(prefix), value}.matches(host);
    if (prefix == u"geosite:")
        return matchGeosite(value, host, geoData);
    if (prefix == u"dotless:" && !value.contains('.'))
        return GeoDomainEntry{GeoDomainKind::regex, "^[^.]*" + value + "[^.]*$"}.matches(host);
    if (isOneOf(prefix, {u"dotless:", u"ext:", u"ext-domain:", u"ext-site:"}))
        return RuleMatch::undecidable;
    return GeoDomainEntry{GeoDomainKind::keyword, entry}.matches(host);
}

struct IpEntry {
    QString text;
    bool negated = false;
    bool isGeoList = false;
    std::vector<IpNetwork> ranges;

    bool contains(const IpAddress& address) const
    {
        return std::ranges::any_of(ranges, [&](const IpNetwork& range) { return range.contains(address); });
    }

    bool knowsFamilyOf(const IpAddress& address) const
    {
        return std::ranges::any_of(ranges,
                                   [&](const IpNetwork& range) { return range.address.isV4() == address.isV4(); });
    }
};

std::optional<IpEntry> parseIpEntry(const QString& text, GeoDataReader& geoData)
{
    IpEntry entry{text};
    QStringView rest = text;
    const auto take = [&rest](QStringView prefix) {
        const bool found = rest.startsWith(prefix);
        rest = rest.sliced(found ? prefix.size() : 0);
        return found;
    };
    const auto takeNegations = [&] {
        while (take(u"!"))
            entry.negated = !entry.negated;
    };

    takeNegations();
    entry.isGeoList = take(u"geoip:");
    takeNegations();
    if (const auto* ranges = entry.isGeoList ? geoData.cidrList(rest.toString()) : nullptr)
        entry.ranges = *ranges;
    else if (const auto range = entry.isGeoList ? std::nullopt : IpNetwork::parse(rest))
        entry.ranges = {*range};
    else
        return std::nullopt;
    return entry;
}

/// The core merges the entries of one kind, so negated ones match what lies in none of them.
using IpGroup = std::vector<IpEntry>;

void addToGroup(std::vector<IpGroup>& groups, IpEntry entry)
{
    const auto group = std::ranges::find_if(groups, [&](const IpGroup& members) {
        return members.front().negated == entry.negated && members.front().isGeoList == entry.isGeoList;
    });
    (group == groups.end() ? groups.emplace_back() : *group).push_back(std::move(entry));
}

const IpEntry* matchingEntry(const IpGroup& group, const IpAddress& address)
{
    if (std::ranges::none_of(group, [&](const IpEntry& entry) { return entry.knowsFamilyOf(address); }))
        return nullptr;
    const auto holder = std::ranges::find_if(group, [&](const IpEntry& entry) { return entry.contains(address); });
    if (group.front().negated)
        return holder == group.end() ? &group.front() : nullptr;
    return holder == group.end() ? nullptr : &*holder;
}

}  // namespace

EntryMatch matchDomainList(const Json& value, const QString& domain, GeoDataReader& geoData)
{
    const QStringList entries = ruleValueStrings(value);
    if (entries.isEmpty() || domain.isEmpty())
        return {matchIf(entries.isEmpty())};

    RuleMatch best = RuleMatch::no;
    for (const QString& entry : entries) {
        best = std::max(best, matchDomainEntry(entry, domain, geoData));
        if (best == RuleMatch::yes)
            return {best, entry};
    }
    return {best};
}

EntryMatch matchIpList(const Json& value, const QList<IpAddress>& addresses, GeoDataReader& geoData)
{
    const QStringList texts = ruleValueStrings(value);
    RuleMatch otherwise = matchIf(texts.isEmpty());
    std::vector<IpGroup> groups;
    for (const QString& text : texts) {
        if (auto entry = parseIpEntry(text, geoData))
            addToGroup(groups, std::move(*entry));
        else
            otherwise = RuleMatch::undecidable;
    }

    for (const IpAddress& address : addresses) {
        for (const IpGroup& group : groups) {
            if (const IpEntry* entry = matchingEntry(group, address))
                return {RuleMatch::yes, entry->text};
        }
    }
    return {otherwise};
}

}  // namespace kivo
