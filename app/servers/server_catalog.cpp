#include "app/servers/server_catalog.h"

#include "app/corecfg/core_refusals.h"
#include "app/servers/template_cache.h"

namespace kivo {

std::optional<ServerEntry> ServerCatalog::find(const QString& serverKey) const
{
    const auto position = positionOf(serverKey);
    return position ? std::optional(servers_.at(*position)) : std::nullopt;
}

std::optional<qsizetype> ServerCatalog::positionOf(const QString& serverKey) const
{
    const auto position = index_.positions.constFind(serverKey);
    return position == index_.positions.cend() ? std::nullopt : std::optional(*position);
}

std::optional<qsizetype> ServerCatalog::positionOfIdentity(const QString& identity) const
{
    const auto position = index_.identityPositions.constFind(identity);
    return position == index_.identityPositions.cend() ? std::nullopt : std::optional(*position);
}

void ServerCatalog::setServers(ServerList servers, QHash<QString, QString> linkRefusals, ServerIndex index)
{
    linkRefusals_ = std::move(linkRefusals);
    ++listNumber_;
    ++changeCount_;
    if (!index.fits(servers))
        index = ServerIndex::numbering(servers);
    if (std::ranges::any_of(servers_, [](const ServerEntry& server) { return server.ping.has_value(); })) {
        for (qsizetype i = 0; i < servers.size(); ++i) {
            if (const auto previous = positionOf(index.keys.at(i)); previous && !servers.at(i).ping)
                servers[i].ping = servers_.at(*previous).ping;
        }
    }
    releaseAside(std::exchange(servers_, std::move(servers)), std::exchange(index_, std::move(index)));
}

std::optional<QString> ServerCatalog::refusedLink(const QString& serverKey) const
{
    return templates_.templates.contains(serverKey) ? std::nullopt : refusedLinkAlone(serverKey);
}

std::optional<QString> ServerCatalog::refusedLinkAlone(const QString& serverKey) const
{
    const auto refusal = linkRefusals_.constFind(serverKey);
    return refusal == linkRefusals_.cend() ? std::nullopt : std::optional(*refusal);
}

Task<> ServerCatalog::judgeLinks()
{
    const int list = listNumber_;
    QHash<QString, QString> refusals = co_await runOnWorker([servers = servers_]() mutable {
        QHash<QString, QString> found;
        for (const ServerEntry& server : std::exchange(servers, {})) {  // Which may be the last copy of a long list.
            if (const auto refusal = linkRefusal(server))
                found.insert(server.serverKey(), *refusal);
        }
        return found;
    });
    if (list == listNumber_) {
        linkRefusals_ = std::move(refusals);
        ++listNumber_;
        ++changeCount_;
    }
}

void ServerCatalog::setPing(const QString& serverKey, std::optional<int> ping)
{
    if (const auto position = index_.positions.constFind(serverKey); position != index_.positions.cend()) {
        servers_[*position].ping = ping;
        ++changeCount_;
    }
}

void ServerCatalog::setTemplates(TemplateSet templates, std::optional<QString> cache)
{
    if (templates.isEmpty())
        settings_.serverTemplates = std::nullopt;
    else
        settings_.serverTemplates = cache ? std::move(cache) : encodeTemplateCache(templates);
    releaseAside(std::exchange(templates_, std::move(templates)));
    ++templatesNumber_;
    ++changeCount_;
}

void ServerCatalog::restoreTemplates(TemplateSet templates)
{
    templates_ = std::move(templates);
    ++templatesNumber_;
    ++changeCount_;
    if (templates_.autoGroups.isEmpty() && settings_.legacyAutoGroup)
        setTemplates({templates_.templates, {*settings_.legacyAutoGroup}});
}

}  // namespace kivo
