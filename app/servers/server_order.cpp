#include "app/servers/server_order.h"

#include "app/base/log.h"
#include "app/servers/manual_order.h"

namespace kivo {
namespace {

QStringList keysOf(const ServerList& servers)
{
    QStringList keys;
    keys.reserve(servers.size());
    for (const ServerEntry& server : servers)
        keys.append(server.serverKey());
    return keys;
}

/// The keys that are also among `others`, in their own order and without repeats.
QStringList alsoIn(const QStringList& keys, const QStringList& others)
{
    QSet<QString> unseen(others.begin(), others.end());
    QStringList common;
    for (const QString& key : keys) {
        if (unseen.remove(key))
            common.append(key);
    }
    return common;
}

}  // namespace

ServerOrder::ServerOrder(Context context, const ServerCatalog& catalog, const ServerHealth& health)
    : context_(context), catalog_(catalog), health_(health)
{}

ServerList ServerOrder::shownServers() const
{
    ServerList available;
    ServerList down;
    for (const ServerEntry& server : inSavedOrder(visibleServers()))
        (health_.isLongDown(server) ? down : available).append(server);
    return available + down;
}

QList<ServerGroup> ServerOrder::serverGroups() const
{
    const ServerList servers = shownServers();
    return servers.isEmpty() ? QList<ServerGroup>() : QList<ServerGroup>{{kMainGroup, servers}};
}

ServerList ServerOrder::visibleServers() const
{
    ServerList servers = catalog_.servers();
    servers.removeIf([this](const ServerEntry& server) { return isHidden(server); });
    return servers;
}

ServerList ServerOrder::hiddenServers() const
{
    ServerList servers = catalog_.servers();
    servers.removeIf([this](const ServerEntry& server) { return !isHidden(server); });
    return servers;
}

bool ServerOrder::isHidden(const ServerEntry& server) const
{
    return context_.settings.hidden.contains(server.serverKey());
}

void ServerOrder::toggleHidden(const ServerEntry& server)
{
    const bool wasHidden = context_.settings.hidden.remove(server.serverKey());
    if (!wasHidden)
        context_.settings.hidden.insert(server.serverKey());
    saveAndNotify();
    if (wasHidden)
        emit serverUnhidden(server);
}

bool ServerOrder::hasManualOrder() const
{
    return context_.settings.manualOrder.contains(kMainGroup);
}

void ServerOrder::saveManualOrder(const QString& group, const ServerList& servers)
{
    const QStringList order = keysOf(servers);
    const QStringList before = group == kMainGroup ? keysOf(shownServers()) : QStringList();
    QSet<QString>& moved = context_.settings.manualMoved[group];
    moved = (moved & QSet(order.begin(), order.end())) | movedKeys(order, before);
    context_.settings.manualOrder.insert(group, order);
    saveAndNotify();
}

void ServerOrder::resetManualOrder()
{
    if (!context_.settings.manualOrder.remove(kMainGroup))
        return;
    context_.settings.manualMoved.remove(kMainGroup);
    saveAndNotify();
}

ServerList ServerOrder::inSavedOrder(const ServerList& visible) const
{
    if (!hasManualOrder())
        return visible;

    Settings& settings = context_.settings;
    const QStringList natural = keysOf(visible);
    const QStringList wholeOrder = settings.manualOrder.value(kMainGroup);
    const QStringList saved = alsoIn(wholeOrder, natural);
    // An order from an earlier version does not say what was moved: that is worked out once.
    if (!saved.isEmpty() && !settings.manualMoved.contains(kMainGroup)) {
        const QSet<QString> moved = movedKeys(saved, natural);
        settings.manualMoved.insert(kMainGroup, moved);
        logLine(QString("servers: saved order of %1, %2 moved by hand").arg(wholeOrder.size()).arg(moved.size()));
        settings.save();
    }

    ServerList servers;
    for (const QString& key : withMovedKeys(natural, saved, settings.manualMoved.value(kMainGroup)))
        servers.append(catalog_.find(key).value());
    return servers;
}

void ServerOrder::saveAndNotify()
{
    context_.settings.save();
    context_.state.notify();
}

}  // namespace kivo
