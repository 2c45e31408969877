#pragma once

#include "app/core/context.h"
#include "app/servers/server_health.h"

#include <QObject>

namespace kivo {

/// The name of the only group, as the settings store it.
inline const QString kMainGroup = QStringLiteral("Основные");  // not translated

struct ServerGroup {
    QString name;
    ServerList servers;
};

/// The list as the user has arranged it: which servers are hidden, and in what order the others stand.
class ServerOrder : public QObject {
    Q_OBJECT

public:
    ServerOrder(Context context, const ServerCatalog& catalog, const ServerHealth& health);

    /// The visible servers: those moved by hand at their places, the others in the subscription's order around them,
    /// and those that are long down at the end. Worked out again only when the list, the hidden servers, the saved
    /// order or the servers that are long down have changed; the entries carry their current pings.
    ServerList shownServers() const;
    /// `shownServers` as the one group, or no group when there are none.
    QList<ServerGroup> serverGroups() const;
    /// Both in the subscription's order.
    ServerList visibleServers() const;
    ServerList hiddenServers() const;
    /// `shownServers`, `visibleServers` and `hiddenServers` as positions in the catalog's list.
    const QList<qsizetype>& shownPositions() const { return arrangement().shown; }
    const QList<qsizetype>& visiblePositions() const { return arrangement().visible; }
    const QList<qsizetype>& hiddenPositions() const { return arrangement().hidden; }
    /// Changes whenever one of the three lists above may have. In constant time while none has.
    quint64 revision() const;

    bool isHidden(const ServerEntry& server) const;
    void toggleHidden(const ServerEntry& server);

    bool hasManualOrder() const;
    /// Takes the group's new order of server keys.
    void saveManualOrder(const QString& group, const QStringList& order);
    void resetManualOrder();

signals:
    void serverUnhidden(const kivo::ServerEntry& server);

private:
    /// What the three lists are made from.
    struct Inputs {
        int list = -1;
        QSet<QString> hidden;
        QMap<QString, QStringList> manualOrder;
        QMap<QString, QSet<QString>> manualMoved;
        quint64 longDown = 0;

        bool operator==(const Inputs&) const = default;  // In constant time for the same containers.
    };
    /// Positions in the catalog's list.
    struct Arrangement {
        Inputs inputs;
        QList<qsizetype> shown;
        QList<qsizetype> visible;
        QList<qsizetype> hidden;
    };

    Inputs currentInputs() const;
    const Arrangement& arrangement() const;
    Arrangement arrange() const;
    ServerList entriesAt(const QList<qsizetype>& positions) const;
    /// The visible servers, as positions in the catalog's list, in the saved order. Only while there is one.
    QList<qsizetype> inSavedOrder(const QList<qsizetype>& visible) const;
    void saveAndNotify();

    Context context_;
    const ServerCatalog& catalog_;
    const ServerHealth& health_;
    mutable std::optional<Arrangement> arrangement_;
    mutable quint64 revision_ = 0;
};

}  // namespace kivo
