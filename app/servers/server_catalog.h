#pragma once

#include "app/base/task.h"
#include "app/core/settings.h"
#include "app/model/server_entry.h"
#include "app/model/template_set.h"

#include <QHash>
#include <QSet>

namespace kivo {

/// The servers of the subscription in its own order, with their pings and templates. An entry that is handed out is a
/// copy whose `ping` goes stale: `find` gives the current one.
class ServerCatalog {
public:
    explicit ServerCatalog(Settings& settings) : settings_(settings) {}

    const ServerList& servers() const { return servers_; }
    /// The keys and identities of `servers`, and where each stands.
    const ServerIndex& index() const { return index_; }
    /// In constant time.
    std::optional<ServerEntry> find(const QString& serverKey) const;
    /// Where the server stands in `servers`. In constant time.
    std::optional<qsizetype> positionOf(const QString& serverKey) const;
    /// The server key of the entry at that position of `servers`, made once per list.
    const QString& serverKeyAt(qsizetype position) const { return index_.keys.at(position); }
    /// The identity of the entry at that position of `servers`, made once per list.
    const QString& identityAt(qsizetype position) const { return index_.identities.at(position); }
    /// Where the server of that identity stands in `servers`. In constant time.
    std::optional<qsizetype> positionOfIdentity(const QString& identity) const;
    /// Changes with every list that is taken, and with every new judgement of its links.
    int listNumber() const { return listNumber_; }
    /// Changes with the list, a ping, a judgement of the links or the templates: whatever moves a server's standing.
    quint64 changeCount() const { return changeCount_; }

    /// Numbers the list and takes it, with why the core cannot take some of its links, by server key. Pings stay with
    /// their server keys. An index made for the list, which must then be numbered, spares the UI thread making one.
    void setServers(ServerList servers, QHash<QString, QString> linkRefusals = {}, ServerIndex index = {});
    /// Why the core cannot take the server's link, unless a template of its own stands in for it. In constant time.
    std::optional<QString> refusedLink(const ServerEntry& server) const { return refusedLink(server.serverKey()); }
    std::optional<QString> refusedLink(const QString& serverKey) const;
    /// Why the core cannot take the server's link, templates aside, as a core with the link alone has it. In constant
    /// time, by the verdicts that came with the list.
    std::optional<QString> refusedLinkAlone(const ServerEntry& server) const
    {
        return refusedLinkAlone(server.serverKey());
    }
    std::optional<QString> refusedLinkAlone(const QString& serverKey) const;
    /// Judges the links of a list that came without its verdicts, such as the one kept from the last run, on a worker:
    /// for a long list that takes a while.
    Task<> judgeLinks();
    void setPing(const QString& serverKey, std::optional<int> ping);

    const TemplateSet& templates() const { return templates_; }
    /// Changes with every set of templates that is taken.
    int templatesNumber() const { return templatesNumber_; }
    /// Also puts the set's cache text into the settings, made here unless it is given; saving them is the caller's.
    void setTemplates(TemplateSet templates, std::optional<QString> cache = std::nullopt);
    /// Takes the set read from the settings' cache text.
    void restoreTemplates(TemplateSet templates);

private:
    Settings& settings_;
    ServerList servers_;
    ServerIndex index_;
    QHash<QString, QString> linkRefusals_;
    int listNumber_ = 0;  ///< Tells a list from the one before it.
    quint64 changeCount_ = 0;
    TemplateSet templates_;
    int templatesNumber_ = 0;
};

}  // namespace kivo
