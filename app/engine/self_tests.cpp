#include "app/engine/self_tests.h"

#include "app/base/log.h"
#include "app/net/http_client.h"
#include "common/operator_profile.h"

namespace kivo {
namespace {

constexpr Duration kSettlingTime = 3s;
constexpr HttpLimits kLimits{.open = 8s, .head = 10s, .body = 10s};

Task<bool> testLookup(Network& network, QString host)
{
    const Stopwatch stopwatch;
    try {
        QStringList addresses;
        for (const IpAddress& address : co_await withTimeLimit(network.lookup(host), kLimits.open))
            addresses.append(address.toString());
        logLine(
            QString("selftest: dns %1 -> %2 (%3 ms)").arg(host, addresses.join(", ")).arg(stopwatch.elapsed().count()));
        co_return true;
    } catch (const Error& error) {
        logLine(QString("selftest: dns %1 failed: %2").arg(host, error.text()));
        co_return false;
    }
}

Task<> testDownload(Network& network, QString host)
{
    const HttpClient client(network, kLimits.open);
    const Stopwatch stopwatch;
    try {
        const HttpResponse answer = co_await client.fetch({Url::of("https://" + host + "/")}, kLimits);
        logLine(QString("selftest: https %1 -> %2, %3 bytes (%4 ms)")
                    .arg(host)
                    .arg(answer.status)
                    .arg(answer.body.size())
                    .arg(stopwatch.elapsed().count()));
    } catch (const Error& error) {
        logLine(QString("selftest: https %1 failed after %2 ms: %3")
                    .arg(host)
                    .arg(stopwatch.elapsed().count())
                    .arg(error.text()));
    }
}

}  // namespace

Task<> runSelfTests(Network& network)
{
    co_await delay(kSettlingTime);
    for (const char* host : operator_profile::kSelfTestHosts) {
        if (co_await testLookup(network, host))
            co_await testDownload(network, host);
    }
}

}  // namespace kivo
