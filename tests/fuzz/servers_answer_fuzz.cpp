// The first line serves as every header's value, the rest as the body. Any answer gives a list or a SubscriptionError,
// and the list survives the servers cache: read back and numbered as a start numbers it, it is the list read, with the
// same server keys. The same bytes are also read as a cache and as the cabinet's answer.

#include "app/servers/access_grant.h"
#include "app/servers/servers_cache.h"
#include "app/servers/subscription_answer.h"

#include <cstdint>
#include <cstdlib>

using namespace kivo;

namespace {

void readAsSubscription(const QString& text)
try {
    const auto header = [&](const char*) { return std::optional(text.section(u'\n', 0, 0)); };
    const SubscriptionResult result = readSubscriptionAnswer(text.section(u'\n', 1), header, 200);
    if (result.info.used.value_or(0) < 0)
        std::abort();
    // The cache keeps no numbers: a start numbers what it reads.
    ServerList restored = readServersCache(serversCacheText(result.servers, result.info).value_or(""))
                              .value_or(SubscriptionResult())
                              .servers;
    const ServerIndex index = ServerIndex::numbering(restored);
    if (restored != result.servers || index.positions.size() != restored.size())
        std::abort();
} catch (const SubscriptionError&) {
}

void readAsGrantAnswer(const QString& text)
try {
    readGrantAnswer({200, text}, "AQIDBAUGBwgJCgsMDQ4PEBESExQVFhcYGRobHB0eHyA=");
} catch (const SubscriptionError&) {
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(QByteArrayView(data, size));
    readAsSubscription(text);
    readAsGrantAnswer(text);
    readServersCache(text);
    return 0;
}
