// Any body gives a list, and each entry of it survives the servers cache.

#include "app/model/server_link.h"

#include <cstdint>
#include <cstdlib>

using namespace kivo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const ServerEntry& entry : parseSubscriptionBody(QString::fromUtf8(QByteArrayView(data, size)))) {
        const auto cached = json::parse(json::encode(entry.toJson()));
        if (!cached || ServerEntry::fromJson(*cached) != entry || entry.nameWithoutFlag().size() > entry.name.size())
            std::abort();
    }
    return 0;
}
