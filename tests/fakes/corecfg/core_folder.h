#pragma once

#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

namespace kivo {

/// Lists by name. A site entry is "kind:value" or "kind:value@attribute"; an address entry is a CIDR range.
using GeoLists = QMap<QString, QStringList>;

QByteArray geoSiteData(const GeoLists& lists);
QByteArray geoIpData(const GeoLists& lists);

/// A temporary core folder with small geo data files: the site lists "video" and "ads", the address lists "private"
/// and "home".
class CoreFolder {
public:
    CoreFolder();

    QString path() const { return folder_.path(); }
    void write(const QString& name, const QByteArray& bytes) const;

private:
    QTemporaryDir folder_;
};

}  // namespace kivo
