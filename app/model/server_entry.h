#pragma once

#include "app/base/json.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace kivo {

/// One server that the user can connect to, as its link describes it.
struct ServerEntry {
    QString protocol;  ///< "vless" or "hysteria".
    QString name;      ///< May begin with a flag.
    QString address;   ///< A host name or an IP address, never in brackets.
    int port = 0;
    QString uuid;  ///< The VLESS user id or the Hysteria 2 password: a secret.
    QMap<QString, QString> params;
    std::optional<int> ping;  ///< The last measured latency in milliseconds.
    int index = 0;            ///< How many earlier entries of its list share its address and port.

    /// "address:port" with the address as it stands, so that an IPv6 one is unbracketed ("2001:db8::1:443"): the key by
    /// which templates and spare servers name a server, and the stem of `serverKey`. Several entries may share it. It
    /// is no endpoint to dial, and stored files hold it in this form.
    QString addressKey() const;
    /// Unique within a numbered list, and stable across refreshes: what the settings store.
    QString serverKey() const;
    /// Tells whether two entries denote the same server. Holds the secret: never log it.
    QString identity() const;

    /// The two capital letters of the flag that the name begins with.
    std::optional<QString> countryCode() const;
    QString nameWithoutFlag() const;

    bool isHysteria() const;
    /// Not a server: a link that only carries a message in its name.
    bool isPlaceholder() const;

    /// The form of the servers cache, without `ping` and `index`.
    Json toJson() const;
    static std::optional<ServerEntry> fromJson(const Json& value);

    bool operator==(const ServerEntry&) const = default;
};

using ServerList = QList<ServerEntry>;

/// Sets the `index` of every entry, which makes the server keys of the list unique.
void numberServers(ServerList& servers);

/// How the entries of a numbered list are found: their server keys and identities, made once per list. It grows with
/// the list, so a long one is indexed aside.
struct ServerIndex {
    QStringList keys;                             ///< Of each entry, in the list's order.
    QStringList identities;                       ///< Of each entry, in the list's order.
    QHash<QString, qsizetype> positions;          ///< By server key.
    QHash<QString, qsizetype> identityPositions;  ///< By identity.
    /// By address key: where the servers of an endpoint stand, in the list's order. An endpoint may have thousands.
    QHash<QString, QList<qsizetype>> addressPositions;

    /// Numbers the list and indexes it.
    static ServerIndex numbering(ServerList& servers);
    /// Whether it was made for a list of that length.
    bool fits(const ServerList& servers) const { return keys.size() == servers.size(); }
};

}  // namespace kivo
