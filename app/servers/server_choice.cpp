#include "app/servers/server_choice.h"

#include "app/core/i18n.h"

#include <QRegularExpression>

namespace kivo {
namespace {}  // namespace

ServerChoice::ServerChoice(Context context, const ServerCatalog& catalog, const ServerHealth& health,
                           const ServerOrder& order)
    : context_(context), catalog_(catalog), health_(health), order_(order)
{}

std::optional<ServerEntry> ServerChoice::selectedServer() const
{
    const auto& key = context_.settings.selectedId;
    return key ? catalog_.find(*key) : std::nullopt;
}

void ServerChoice::selectServer(const std::optional<ServerEntry>& server)
{
    const auto key = server ? std::optional(server->serverKey()) : std::nullopt;
    if (!context_.settings.set(&Settings::selectedId, key) || status() != VpnStatus::connected)
        return;

    const auto target = isAutoChoice() ? autoPick() : selectedServer();
    const auto current = currentServer();
    if (target && (!current || current->identity() != target->identity()))
        tunnel_->switchTo(*target);
}

QList<AutoGroup> ServerChoice::autoGroups() const
{
    const QList<AutoGroup>& groups = catalog_.templates().autoGroups;
    return groups.isEmpty() ? QList{AutoGroup()} : groups;
}

AutoGroup ServerChoice::currentAutoGroup() const
{
    const QList<AutoGroup> groups = autoGroups();
    const auto& chosenName = context_.settings.selectedAuto;
    // A panel may send thousands of groups, and each of their tiles asks: the place found stays until either changes.
    if (!current_ || current_->templates != catalog_.templatesNumber() || current_->name != chosenName) {
        const auto chosen =
            std::ranges::find_if(groups, [&](const AutoGroup& group) { return group.name == chosenName; });
        current_ = {catalog_.templatesNumber(), chosenName, chosen == groups.end() ? 0 : chosen - groups.begin()};
    }
    return groups.at(current_->position);
}

std::optional<AutoGroup> ServerChoice::activeAutoGroup() const
{
    return isAutoChoice() ? std::optional(currentAutoGroup()) : std::nullopt;
}

bool ServerChoice::isActiveAuto(const AutoGroup& group) const
{
    return isAutoChoice() && currentAutoGroup().name == group.name;
}

QString ServerChoice::autoGroupLabel(const AutoGroup& group) const
{
    static const QRegularExpression leadingSymbols(R"(\A[^\p{L}\p{N}]+)");
    if (group.name.isEmpty() || isDefault(group))
        return i18n::tr("Авто-выбор");
    const QString label = QString(group.name).remove(leadingSymbols);
    return label.isEmpty() ? group.name : label;
}

void ServerChoice::chooseAutoGroup(const AutoGroup& group)
{
    const auto name = isDefault(group) ? std::nullopt : std::optional(group.name);
    if (!isAutoChoice()) {
        context_.settings.selectedAuto = name;
        return selectServer(std::nullopt);
    }
    if (!context_.settings.set(&Settings::selectedAuto, name))
        return;

    // The group brings its own template, so even the server in use needs a new core.
    if (const auto target = autoPick(); target && status() == VpnStatus::connected)
        tunnel_->switchTo(*target);
    else if (status() == VpnStatus::connecting)
        tunnel_->setReconnectPending();
}

ServerList ServerChoice::autoCandidates(const AutoGroup& group) const
{
    ServerList pool;
    for (const qsizetype position : poolOf(group))
        pool.append(catalog_.servers().at(position));
    ServerList candidates = health_.bestFirst(pool);
    // The first server at an endpoint has the address key as its own.
    const auto fallback = group.fallback ? catalog_.find(*group.fallback) : std::nullopt;
    if (fallback && !candidates.contains(*fallback))
        candidates.append(*fallback);
    return candidates;
}

std::optional<ServerEntry> ServerChoice::autoPick() const
{
    return bestCandidate(currentAutoGroup());
}

std::optional<ServerEntry> ServerChoice::autoCandidate(const AutoGroup& group) const
{
    const auto inUse = isActiveAuto(group) ? currentServer() : std::nullopt;
    return inUse ? inUse : bestCandidate(group);
}

/// The fallback comes last, so only an empty pool gives it.
std::optional<ServerEntry> ServerChoice::bestCandidate(const AutoGroup& group) const
{
    const auto from =
        std::tuple(catalog_.changeCount(), health_.checkRevision(), order_.revision(), group.members, group.fallback);
    if (const auto kept = best_.constFind(group.name); kept != best_.cend() && kept->from == from)
        return kept->server;
    auto best = health_.bestOf(summaryOf(group));
    if (!best && group.fallback)
        best = catalog_.find(*group.fallback);
    best_.insert(group.name, {from, best});
    return best;
}

std::optional<ServerEntry> ServerChoice::spareServerFor(const ServerEntry& server) const
{
    const auto endpoint = context_.settings.serverFallbacks.constFind(server.addressKey());
    if (endpoint == context_.settings.serverFallbacks.cend())
        return std::nullopt;
    // The servers of an endpoint are numbered in list order, the first with the endpoint's own key, so the first two
    // are the only ones to look at: the given server can be one of them at most.
    for (const QString& key : {*endpoint, *endpoint + "#1"}) {
        const auto other = catalog_.find(key);
        if (other && other->identity() != server.identity())
            return other;
    }
    return std::nullopt;
}

/// The group's members among the visible servers, as positions in the catalog's list. A filter that would leave nothing
/// is not applied. Each member endpoint is looked up in the list's index, so a group costs what its own servers do.
QList<qsizetype> ServerChoice::poolOf(const AutoGroup& group) const
{
    const QList<qsizetype> pool = wholePool();
    if (group.members.isEmpty())
        return pool;
    const bool allHidden = order_.visiblePositions().isEmpty();
    QList<qsizetype> members;
    for (const QString& endpoint : QSet(group.members.begin(), group.members.end()))
        members += poolAt(endpoint, allHidden);
    std::ranges::sort(members);
    return members.isEmpty() ? pool : members;
}

QList<qsizetype> ServerChoice::wholePool() const
{
    QList<qsizetype> pool = order_.visiblePositions();
    if (pool.isEmpty()) {  // All hidden: the group takes them all.
        for (qsizetype i = 0; i < catalog_.servers().size(); ++i)
            pool.append(i);
    }
    return pool;
}

QList<qsizetype> ServerChoice::poolAt(const QString& endpoint, bool allHidden) const
{
    QList<qsizetype> positions;
    for (const qsizetype position : catalog_.index().addressPositions.value(endpoint)) {
        if (allHidden || !context_.settings.hidden.contains(catalog_.serverKeyAt(position)))
            positions.append(position);
    }
    return positions;
}

bool ServerChoice::isDefault(const AutoGroup& group) const
{
    return group.name == autoGroups().constFirst().name;
}

ServerHealth::BestSummary ServerChoice::summaryOf(const AutoGroup& group) const
{
    const auto from = std::tuple(catalog_.changeCount(), health_.checkRevision(), order_.revision());
    if (summaries_.from != from)
        summaries_ = {.from = from};
    const bool allHidden = order_.visiblePositions().isEmpty();
    ServerHealth::BestSummary members;
    for (const QString& endpoint : group.members)  // Merging one twice changes nothing.
        members.merge(endpointSummary(endpoint, allHidden));
    if (!members.empty())
        return members;
    if (!summaries_.wholePool)
        summaries_.wholePool = health_.summarize(wholePool());
    return *summaries_.wholePool;
}

const ServerHealth::BestSummary& ServerChoice::endpointSummary(const QString& endpoint, bool allHidden) const
{
    if (const auto kept = summaries_.byEndpoint.constFind(endpoint); kept != summaries_.byEndpoint.cend())
        return *kept;
    return *summaries_.byEndpoint.insert(endpoint, health_.summarize(poolAt(endpoint, allHidden)));
}

}  // namespace kivo
