#include "app/corecfg/geo_catalog.h"

#include "app/corecfg/geo_format.h"
#include "app/model/user_rule.h"
#include "app/platform/files.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>

#include <protozero/exception.hpp>

#include <mutex>

namespace kivo {
namespace {

struct FileSignature {
    qint64 size = -1;
    QDateTime modified;

    bool operator==(const FileSignature&) const = default;
};

FileSignature signatureOf(const QString& path)
{
    const QFileInfo file(path);
    return file.exists() ? FileSignature{file.size(), file.lastModified()} : FileSignature{};
}

/// The category names of one file, kept for as long as the file stays the same.
QSet<QString> cachedCategoryNames(const QString& path)
{
    static std::mutex mutex;
    static QHash<QString, std::pair<FileSignature, QSet<QString>>> cache;

    const std::scoped_lock lock(mutex);
    auto& [signature, names] = cache[path];
    if (const FileSignature current = signatureOf(path); current != signature) {
        const auto bytes = readGeoFile(path);
        names = readGeoCategoryNames(bytes.value_or(""));
        // A file that was locked a moment ago, by a virus scanner say, is tried again next time.
        signature = bytes ? current : FileSignature{};
    }
    return names;
}

}  // namespace

bool GeoCatalog::geoTokenAvailable(const QString& token) const
{
    const QString lowered = token.toLower();
    const QString name = lowered.section(':', 1);
    if (lowered.startsWith(u"geosite:"))
        return siteCategories.contains(name);
    return lowered.startsWith(u"geoip:") && addressCategories.contains(name.mid(name.startsWith('!') ? 1 : 0));
}

bool GeoCatalog::lacks(const QString& text) const
{
    return isGeoToken(text) && !geoTokenAvailable(text);
}

Task<GeoCatalog> geoCatalogFor(QString folder)
{
    co_return co_await runOnWorker([folder] {
        return GeoCatalog{.folder = folder,
                          .siteCategories = cachedCategoryNames(folder + '/' + kGeoSiteFile),
                          .addressCategories = cachedCategoryNames(folder + '/' + kGeoIpFile)};
    });
}

std::optional<QByteArray> readGeoFile(const QString& path)
try {
    return readFile(path);
} catch (const FileError&) {
    return std::nullopt;
}

QSet<QString> readGeoCategoryNames(const QByteArray& bytes)
{
    QSet<QString> names;
    try {
        for (protozero::pbf_reader file(bytes.constData(), bytes.size()); file.next();) {
            if (file.tag_and_type() != geo_format::kCategory)
                return {};
            if (const auto name = geo_format::categoryName(file.get_message()))
                names.insert(*name);
        }
    } catch (const protozero::exception&) {
        return {};
    }
    return names;
}

}  // namespace kivo
