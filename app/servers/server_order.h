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
    /// and those that are long down at the end. Linear in the length of the list.
    ServerList shownServers() const;
    /// `shownServers` as the one group, or no group when there are none.
    QList<ServerGroup> serverGroups() const;
    /// Both in the subscription's order.
    ServerList visibleServers() const;
    ServerList hiddenServers() const;

    bool isHidden(const ServerEntry& server) const;
    void toggleHidden(const ServerEntry& server);

    bool hasManualOrder() const;
    void saveManualOrder(const QString& group, const ServerList& servers);
    void resetManualOrder();

signals:
    void serverUnhidden(const kivo::ServerEntry& server);

private:
    ServerList inSavedOrder(const ServerList& visible) const;
    void saveAndNotify();

    Context context_;
    const ServerCatalog& catalog_;
    const ServerHealth& health_;
};

}  // namespace kivo
