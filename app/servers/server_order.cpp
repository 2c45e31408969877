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
    return entriesAt(arrangement().shown);
}

QList<ServerGroup> ServerOrder::serverGroups() const
{
    const ServerList servers = shownServers();
    return servers.isEmpty() ? QList<ServerGroup>() : QList<ServerGroup>{{kMainGroup, servers}};
}

ServerList ServerOrder::visibleServers() const
{
    return entriesAt(arrangement().visible);
}

ServerList ServerOrder::hiddenServers() const
{
    return entriesAt(arrangement().hidden);
}

quint64 ServerOrder::revision() const
{
    arrangement();
    return revision_;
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
    QStringList before;
    if (group == kMainGroup) {
        before.reserve(shownPositions().size());
        for (const qsizetype position : shownPositions())
            before.append(catalog_.serverKeyAt(position));
    }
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

ServerOrder::Inputs ServerOrder::currentInputs() const
{
    const Settings& settings = context_.settings;
    return {catalog_.listNumber(), settings.hidden, settings.manualOrder, settings.manualMoved,
            health_.longDownRevision()};
}

const ServerOrder::Arrangement& ServerOrder::arrangement() const
{
    if (!arrangement_ || arrangement_->inputs != currentInputs()) {
        arrangement_ = arrange();
        ++revision_;
    }
    return *arrangement_;
}

ServerOrder::Arrangement ServerOrder::arrange() const
{
    Arrangement arranged;
    const bool manual = hasManualOrder();
    QStringList natural;
    for (qsizetype i = 0; i < catalog_.servers().size(); ++i) {
        if (context_.settings.hidden.contains(catalog_.serverKeyAt(i))) {
            arranged.hidden.append(i);
        } else {
            arranged.visible.append(i);
            if (manual)
                natural.append(catalog_.serverKeyAt(i));
        }
    }

    QList<qsizetype> down;
    const auto place = [&](qsizetype position) {
        (health_.isLongDown(catalog_.identityAt(position)) ? down : arranged.shown).append(position);
    };
    if (manual) {
        for (const QString& key : inSavedOrder(natural))
            place(catalog_.positionOf(key).value());
    } else {
        std::ranges::for_each(arranged.visible, place);
    }
    arranged.shown += down;
    // Taken last: working out the saved order may store what was moved.
    arranged.inputs = currentInputs();
    return arranged;
}

ServerList ServerOrder::entriesAt(const QList<qsizetype>& positions) const
{
    ServerList servers;
    servers.reserve(positions.size());
    for (const qsizetype position : positions)
        servers.append(catalog_.servers().at(position));
    return servers;
}

QStringList ServerOrder::inSavedOrder(const QStringList& natural) const
{
    Settings& settings = context_.settings;
    const QStringList wholeOrder = settings.manualOrder.value(kMainGroup);
    const QStringList saved = alsoIn(wholeOrder, natural);
    // An order from an earlier version does not say what was moved: that is worked out once.
    if (!saved.isEmpty() && !settings.manualMoved.contains(kMainGroup)) {
        const QSet<QString> moved = movedKeys(saved, natural);
        settings.manualMoved.insert(kMainGroup, moved);
        logLine(QString("servers: saved order of %1, %2 moved by hand").arg(wholeOrder.size()).arg(moved.size()));
        settings.save();
    }
    return withMovedKeys(natural, saved, settings.manualMoved.value(kMainGroup));
}

void ServerOrder::saveAndNotify()
{
    context_.settings.save();
    context_.state.notify();
}

}  // namespace kivo
