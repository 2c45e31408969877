/*
 * Encodes name-to-entries lists as protobuf and writes them into a temporary folder, so that code
 * reading geo data finds real files. Both encoders share one walk over the lists and differ in how
 * they write an entry. The constructor puts two small files in place, and a test can add its own
 * through `write`.
 */
#include "tests/fakes/corecfg/core_folder.h"

#include "app/base/ip_address.h"
#include "app/platform/files.h"

#include <protozero/pbf_writer.hpp>

namespace kivo {
namespace {

template <class WriteEntry>
QByteArray geoData(const GeoLists& lists, WriteEntry writeEntry)
{
    std::string bytes;
    protozero::pbf_writer file(bytes);
    for (const auto& [name, entries] : lists.asKeyValueRange()) {
        protozero::pbf_writer category(file, 1);
        category.add_string(1, name.toUpper().toStdString());
        for (const QString& entry : entries) {
            // A nested writer fills in its length when it is destroyed, so each entry has to go
            // out of scope before the next one starts.
            protozero::pbf_writer message(category, 2);
            writeEntry(message, entry);
        }
    }
    return QByteArray::fromStdString(bytes);
}

}  // namespace

QByteArray geoSiteData(const GeoLists& lists)
{
    return geoData(lists, [](protozero::pbf_writer& message, const QString& entry) {
        static const QStringList kKinds = {"keyword", "regexp", "domain", "full"};
        // The stored number is the position in `kKinds`: "full:clips.test@short" gives 3, then
        // "clips.test", then the attribute "short". The order of that list is therefore part of
        // the format.
        message.add_int64(1, kKinds.indexOf(entry.section(':', 0, 0)));
        message.add_string(2, entry.section(':', 1).section('@', 0, 0).toStdString());
        if (entry.contains('@'))
            protozero::pbf_writer(message, 3).add_string(1, entry.section('@', 1).toStdString());
    });
}

QByteArray geoIpData(const GeoLists& lists)
{
    return geoData(lists, [](protozero::pbf_writer& message, const QString& entry) {
        const IpNetwork range = IpNetwork::parse(entry).value();
        message.add_bytes(1, range.address.bytes().toByteArray().toStdString());
        message.add_int64(2, range.prefixLength);
    });
}

CoreFolder::CoreFolder()
{
    write("geosite.dat",
          geoSiteData({
              {"video", {"domain:video.test", R"(regexp:^cdn\d+\.stream\.test$)", "full:clips.test@short"}},
              {"ads", {"keyword:banner"}},
          }));
    write("geoip.dat",
          geoIpData({{"private", {"10.0.0.0/8", "192.168.0.0/16", "fc00::/7"}}, {"home", {"198.51.100.0/25"}}}));
}

void CoreFolder::write(const QString& name, const QByteArray& bytes) const
{
    writeFile(folder_.filePath(name), bytes);
}

}  // namespace kivo
