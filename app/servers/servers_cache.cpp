#include "app/servers/servers_cache.h"

namespace kivo {

bool serversCacheHolds(const ServerEntry& server)
{
    // An entry is a few levels deep, and its one object that grows is that of its parameters.
    return server.params.size() <= json::kMaxMembers;
}

std::optional<QString> serversCacheText(const ServerList& servers, const SubscriptionInfo& info)
{
    if (servers.isEmpty())
        return std::nullopt;

    Json entries = Json::array();
    for (const ServerEntry& server : servers)
        entries.push_back(server.toJson());
    // The entries go in last: an object that grows copies its members.
    Json cache = {{"servers", nullptr}};
    if (info.expiry)
        cache["expire"] = epochMilliseconds(*info.expiry);
    if (info.used)
        cache["used"] = *info.used;
    if (info.total)
        cache["total"] = *info.total;
    cache["servers"] = std::move(entries);
    return QString::fromUtf8(json::encode(cache));
}

std::optional<SubscriptionResult> readServersCache(const QString& text, QString* problem)
{
    QString found;
    const Json cache = json::parseItemByItem(text.toUtf8(), &found).value_or(nullptr);  // An entry costs only itself.
    SubscriptionResult result;
    for (const Json& entry : json::elements(json::member(cache, "servers"))) {
        if (auto server = ServerEntry::fromJson(entry))
            result.servers.append(std::move(*server));
    }
    if (result.servers.isEmpty()) {
        if (problem)
            *problem = found.isEmpty() ? "no server in it" : found;
        return std::nullopt;
    }

    result.info.used = json::integer(json::member(cache, "used"));
    result.info.total = json::integer(json::member(cache, "total"));
    if (const auto expiry = json::integer(json::member(cache, "expire")); expiry > 0)
        result.info.expiry = timeFromEpoch(*expiry);
    return result;
}

}  // namespace kivo
