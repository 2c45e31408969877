// The same bytes as both geo data files: every list that they seem to have is decoded and searched.

#include "app/corecfg/geo_catalog.h"
#include "app/corecfg/list_conditions.h"

#include <cstdint>

using namespace kivo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QList<IpAddress> kAddresses = {*IpAddress::parse(u"192.0.2.1"), *IpAddress::parse(u"2001:db8::1")};

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    GeoDataReader reader(bytes, bytes);
    const QSet<QString> names = readGeoCategoryNames(bytes) << "private";  // Not in the loop's head, which frees it.
    for (const QString& name : names) {
        matchDomainList("geosite:" + name, "www.video.test", reader);
        matchIpList("geoip:" + name, kAddresses, reader);
    }
    return 0;
}
