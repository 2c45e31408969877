#pragma once

#include "app/base/task.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>

namespace kivo {

inline constexpr char kGeoSiteFile[] = "geosite.dat";
inline constexpr char kGeoIpFile[] = "geoip.dat";

/// The names, in lower case, of the lists in the core's two geo data files. The core refuses a document that names any
/// other. A file that is missing or damaged has no lists.
struct GeoCatalog {
    QString folder;
    QSet<QString> siteCategories;
    QSet<QString> addressCategories;

    /// Whether "geosite:name", "geoip:name" or "geoip:!name", in any case, names one of the lists.
    bool geoTokenAvailable(const QString& token) const;
    /// Whether the text is a geo token that names none of them.
    bool lacks(const QString& text) const;
};

/// The catalogue of a core folder. The files are read on a worker thread, and again only when they have changed.
Task<GeoCatalog> geoCatalogFor(QString folder);

/// Blocks. None when the file cannot be read.
std::optional<QByteArray> readGeoFile(const QString& path);

/// The category names in one file's bytes; none at all when they are damaged.
QSet<QString> readGeoCategoryNames(const QByteArray& bytes);

}  // namespace kivo
