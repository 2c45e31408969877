/*
 * Gives servers their keys, reads and writes them as JSON, and indexes a list of them. The keys
 * depend on each server's index, which tells apart entries with the same address and port, so
 * numberServers must run before serverKey or identity is relied on. ServerIndex::numbering does
 * both steps in that order.
 */
#include "app/model/server_entry.h"

#include <QHash>

#include <array>

namespace kivo {
namespace {

constexpr char32_t kIndicatorA = 0x1F1E6;
constexpr char32_t kIndicatorZ = 0x1F1FF;
constexpr qsizetype kFlagLength = 4;  // Two regional indicators, a surrogate pair each.
constexpr int kMaxPort = 65535;

}  // namespace

QString ServerEntry::addressKey() const
{
    return address + ':' + QString::number(port);
}

QString ServerEntry::serverKey() const
{
    // The first server at an address has the bare key, and a repeat with index 2 has "host:443#2".
    return index == 0 ? addressKey() : addressKey() + '#' + QString::number(index);
}

QString ServerEntry::identity() const
{
    return uuid + '@' + serverKey();
}

std::optional<QString> ServerEntry::countryCode() const
{
    // Read in place: a screen asks it of every server it shows, and most names have no flag.
    std::array<QChar, kFlagLength / 2> code;
    for (qsizetype i = 0; i < kFlagLength; i += 2) {
        // The size is checked for each pair before it is read, so a short or empty name ends here.
        if (name.size() < i + 2 || !name[i].isHighSurrogate() || !name[i + 1].isLowSurrogate())
            return std::nullopt;
        const char32_t symbol = QChar::surrogateToUcs4(name[i], name[i + 1]);
        if (symbol < kIndicatorA || symbol > kIndicatorZ)
            return std::nullopt;
        // The indicators run in the order of the alphabet: 0x1F1E9 is 3 past the first and gives
        // D, 0x1F1EA gives E, together "DE".
        code[i / 2] = QChar(static_cast<char16_t>(u'A' + (symbol - kIndicatorA)));
    }
    return QString(code.data(), code.size());
}

QString ServerEntry::nameWithoutFlag() const
{
    return countryCode() ? name.mid(kFlagLength).trimmed() : name;
}

bool ServerEntry::isHysteria() const
{
    return protocol == u"hysteria";
}

bool ServerEntry::isPlaceholder() const
{
    return address == u"0.0.0.0" || uuid == u"00000000-0000-0000-0000-000000000000";
}

// The index is not written, as it follows from the order of the list.
Json ServerEntry::toJson() const
{
    Json parameters = Json::object();
    for (const auto& [key, value] : params.asKeyValueRange())
        parameters[key.toStdString()] = value;
    return {{"protocol", protocol}, {"name", name}, {"address", address},
            {"port", port},         {"uuid", uuid}, {"params", std::move(parameters)}};
}

std::optional<ServerEntry> ServerEntry::fromJson(const Json& value)
{
    const auto protocol = json::text(json::member(value, "protocol"));
    const auto name = json::text(json::member(value, "name"));
    const auto address = json::text(json::member(value, "address"));
    const auto port = json::integer(json::member(value, "port"));
    const auto uuid = json::text(json::member(value, "uuid"));
    const Json& parameters = json::member(value, "params");
    // One missing field refuses the whole entry. The port's range, 0 to 65535, is checked before
    // the cast to int.
    if (!protocol || !name || !address || !uuid || !parameters.is_object() || !port || *port < 0 || *port > kMaxPort)
        return std::nullopt;

    ServerEntry entry{
        .protocol = *protocol, .name = *name, .address = *address, .port = static_cast<int>(*port), .uuid = *uuid};
    for (const auto& [key, parameter] : json::members(parameters)) {
        // A parameter that is not text is skipped and the entry kept.
        if (const auto text = json::text(parameter))
            entry.params.insert(QString::fromStdString(key), *text);
    }
    return entry;
}

void numberServers(ServerList& servers)
{
    QHash<QString, int> seen;
    // A new address starts at 0, so three servers that share one get 0, 1 and 2 in list order.
    // Reordering the list can thus change their keys.
    for (ServerEntry& server : servers)
        server.index = seen[server.addressKey()]++;
}

ServerIndex ServerIndex::numbering(ServerList& servers)
{
    // Must come first, since the keys and identities below contain the index.
    numberServers(servers);
    const ServerList& numbered = servers;  // Read as const, so that a shared list is not copied.
    ServerIndex index;
    index.keys.reserve(numbered.size());
    index.identities.reserve(numbered.size());
    index.positions.reserve(numbered.size());
    index.identityPositions.reserve(numbered.size());
    for (qsizetype i = 0; i < numbered.size(); ++i) {
        index.positions.insert(index.keys.emplace_back(numbered[i].serverKey()), i);
        index.identityPositions.insert(index.identities.emplace_back(numbered[i].identity()), i);
        // Repeats share this key, so it leads to a list of positions, in ascending order.
        index.addressPositions[numbered[i].addressKey()].append(i);
    }
    return index;
}

}  // namespace kivo
