#pragma once

#include "app/base/ip_address.h"
#include "app/corecfg/rule_values.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace kivo {

/// In the order of the type numbers in geosite.dat.
enum class GeoDomainKind { keyword, regex, domain, full };

struct GeoDomainEntry {
    GeoDomainKind kind = GeoDomainKind::keyword;
    QString value;
    QStringList attributes;

    /// The host is in lower-case ASCII. A pattern that our engine refuses is undecidable.
    RuleMatch matches(const QString& host) const;
};

/// Decodes whole lists of the geo data files, each once and only when it is asked for. It serves one route check.
class GeoDataReader {
public:
    GeoDataReader(QByteArray siteData, QByteArray addressData);
    /// Blocks while it reads both files of a core folder.
    static GeoDataReader open(const QString& folder);

    /// Null when the list cannot be known: its file is missing or damaged, or does not have it.
    const std::vector<GeoDomainEntry>* geositeEntries(const QString& name);
    const std::vector<IpNetwork>* cidrList(const QString& name);

private:
    template <class Entry>
    struct File {
        QByteArray bytes;
        std::map<QString, std::optional<std::vector<Entry>>> decoded;

        const std::vector<Entry>* category(const QString& name);
    };

    File<GeoDomainEntry> sites_;
    File<IpNetwork> addresses_;
};

}  // namespace kivo
