/*
 * Sorts the catalog's servers into visible, hidden and shown ones and keeps the three lists as
 * positions in the catalog's list. The list getters and `revision` go through `arrangement`, which
 * compares the inputs of its stored result with the current ones and works the lists out again
 * only when they differ. The user's changes take the other way: they alter the settings, save them
 * and notify, and the next getter notices the difference by itself, so no change has to drop the
 * stored result.
 */
#include "app/servers/server_order.h"

#include "app/base/log.h"
#include "app/servers/manual_order.h"

namespace kivo {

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
    // `revision_` is raised only inside `arrangement`, so a change made since the last getter
    // would go unnoticed without this call.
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

void ServerOrder::saveManualOrder(const QString& group, const QStringList& order)
{
    QStringList before;
    // Read before anything is stored, as `shownPositions` follows the settings and would otherwise
    // give the new order. For another group `before` stays empty.
    if (group == kMainGroup) {
        before.reserve(shownPositions().size());
        for (const qsizetype position : shownPositions())
            before.append(catalog_.serverKeyAt(position));
    }
    QSet<QString>& moved = context_.settings.manualMoved[group];
    // Earlier marks stay only while the new order still names their keys. With A and B marked, an
    // order without B and `movedKeys` giving C, the marks become A and C.
    moved = (moved & QSet(order.begin(), order.end())) | movedKeys(order, before);
    context_.settings.manualOrder.insert(group, order);
    saveAndNotify();
}

void ServerOrder::resetManualOrder()
{
    if (!context_.settings.manualOrder.remove(kMainGroup))
        return;
    // Marks left behind would join those of the next saved order, as `saveManualOrder` keeps the
    // old ones that it still names.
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
    // Callers get a reference into the stored result, and a rebuild overwrites the lists behind
    // it: a loop over one of them must not change the inputs and ask again.
    if (!arrangement_ || arrangement_->inputs != currentInputs()) {
        arrangement_ = arrange();
        ++revision_;
    }
    return *arrangement_;
}

ServerOrder::Arrangement ServerOrder::arrange() const
{
    Arrangement arranged;
    for (qsizetype i = 0; i < catalog_.servers().size(); ++i)
        (context_.settings.hidden.contains(catalog_.serverKeyAt(i)) ? arranged.hidden : arranged.visible).append(i);

    // Long-down servers are set aside and appended last, in their own order. Visible 0, 1, 2, 3
    // with 1 long down gives shown 0, 2, 3, 1.
    QList<qsizetype> down;
    const auto place = [&](qsizetype position) {
        (health_.isLongDown(catalog_.identityAt(position)) ? down : arranged.shown).append(position);
    };
    std::ranges::for_each(hasManualOrder() ? inSavedOrder(arranged.visible) : arranged.visible, place);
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

QList<qsizetype> ServerOrder::inSavedOrder(const QList<qsizetype>& visible) const
{
    // What is known of each server of the catalog's list, by its position: the saved order is cut to the visible
    // servers, without repeats, and those moved by hand are looked up among them.
    enum Mark : char { elsewhere, isVisible, isSaved, isPlaced };
    std::vector<Mark> marks(catalog_.servers().size(), elsewhere);
    for (const qsizetype position : visible)
        marks[position] = isVisible;
    QList<qsizetype> saved;
    for (const QString& key : context_.settings.manualOrder.value(kMainGroup)) {
        // The mark `isSaved` makes a repeated key fail this test. Keys of hidden or vanished
        // servers drop out too, but only here: the settings keep them.
        if (const auto position = catalog_.positionOf(key); position && marks[*position] == isVisible) {
            marks[*position] = isSaved;
            saved.append(*position);
        }
    }

    Settings& settings = context_.settings;
    // An order from an earlier version does not say what was moved: that is worked out once.
    if (!saved.isEmpty() && !settings.manualMoved.contains(kMainGroup)) {
        const auto keysAt = [this](const QList<qsizetype>& positions) {
            QStringList keys;
            for (const qsizetype position : positions)
                keys.append(catalog_.serverKeyAt(position));
            return keys;
        };
        // An empty result is stored as well, since the group's presence in `manualMoved` is what
        // shows that this has been done.
        const QSet<QString> moved = movedKeys(keysAt(saved), keysAt(visible));
        settings.manualMoved.insert(kMainGroup, moved);
        logLine(QString("servers: saved order of %1, %2 moved by hand")
                    .arg(settings.manualOrder.value(kMainGroup).size())
                    .arg(moved.size()));
        settings.save();
    }
    for (const QString& key : settings.manualMoved.value(kMainGroup)) {
        if (const auto position = catalog_.positionOf(key); position && marks[*position] == isSaved)
            marks[*position] = isPlaced;
    }

    // The servers moved by hand stand at their places in the saved order, and the others keep the subscription's order
    // around them.
    QList<qsizetype> arranged;
    arranged.reserve(visible.size());
    auto other = visible.cbegin();
    // Has no check for the end. It is called once for each visible server that is not placed, as
    // each placed one fills its own slot.
    const auto nextOther = [&] {
        while (marks[*other] == isPlaced)
            ++other;
        return *other++;
    };
    // With visible 0, 1, 2, 3, saved 2, 0, 3, 1 and only 3 moved by hand, 3 keeps the third place
    // and the others fill the rest in turn: 0, 1, 3, 2.
    for (const qsizetype position : saved)
        arranged.append(marks[position] == isPlaced ? position : nextOther());
    // The saved order is shorter when it does not name every visible server, as after the
    // subscription has gained some.
    while (arranged.size() < visible.size())
        arranged.append(nextOther());
    return arranged;
}

void ServerOrder::saveAndNotify()
{
    context_.settings.save();
    context_.state.notify();
}

}  // namespace kivo
