/*
 * Serves a subscription from the fake network. The handler reads the public fields at each
 * request, so what a test changes shows in the next answer. It holds a pointer to this object,
 * which must therefore live as long as requests can arrive.
 */
#include "tests/fakes/servers/fake_subscription_host.h"

#include "app/base/codecs.h"
#include "app/model/server_link.h"
#include "common/operator_profile.h"

namespace kivo {
namespace {

bool asksForJson(const FakeNetwork::Request& request)
{
    // The query is cut off first: "/abc/json?x=1" asks for JSON, "/abc?x=/json" does not.
    return request.target.section(u'?', 0, 0).endsWith("/json");
}

}  // namespace

FakeSubscriptionHost::FakeSubscriptionHost(FakeNetwork& network) : network_(network)
{
    network.serve(operator_profile::kSubscriptionHost, [this](const auto& request) { return answer(request); });
    for (const char* name : {"🇳🇱 Amsterdam", "🇩🇪 Berlin", "🇫🇮 Helsinki"})
        addServer(name);
}

QString FakeSubscriptionHost::link(const QString& token)
{
    return QString("https://%1/%2").arg(operator_profile::kSubscriptionHost, token);
}

QString FakeSubscriptionHost::address(int number)
{
    return QString("203.0.113.%1").arg(number);
}

ServerEntry FakeSubscriptionHost::addServer(const QString& name)
{
    const QString host = address(++lastNumber_);
    network_.serve(host, [](const auto&) { return FakeNetwork::Reply{.status = 400}; });
    links.append("vless://user-id@" + host + ":443#" + percentEncode(name));
    // Parsed from the link just listed, so the test's entry comes from the same text that a
    // download delivers.
    return parseServerLink(links.last()).value();
}

void FakeSubscriptionHost::addNote(const QString& text)
{
    // Takes no number, so the next server's address does not depend on notes.
    links.append("vless://note@0.0.0.0:1#" + percentEncode(text));
}

qsizetype FakeSubscriptionHost::downloads() const
{
    return std::ranges::count_if(network_.requests, [](const FakeNetwork::Request& request) {
        return request.host == operator_profile::kSubscriptionHost && !asksForJson(request);
    });
}

FakeNetwork::Reply FakeSubscriptionHost::answer(const FakeNetwork::Request& request) const
{
    // `status`, `headers` and `delay` shape the list alone; the answers to "/json" go out without
    // them.
    if (!asksForJson(request))
        return {links.join('\n').toUtf8(), status, headers, delay};
    if (configsText)
        return {*configsText};
    return configs ? FakeNetwork::Reply{json::encode(*configs)} : FakeNetwork::Reply{.status = 404};
}

}  // namespace kivo
