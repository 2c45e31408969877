#include "app/model/server_link.h"
#include "tests/fakes/base/printers.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

TEST(ServerLink, DecodesEveryPart)
{
    const auto server = parseServerLink("  vless://a%2Fb+c@[2001:DB8::1]:8443?type=ws&path=%2Fa+b&flag&=x&type=grpc"
                                        "#%F0%9F%87%A9%F0%9F%87%AA%20Berlin+1 ");
    const ServerEntry expected{.protocol = "vless",
                               .name = "🇩🇪 Berlin+1",
                               .address = "2001:db8::1",
                               .port = 8443,
                               .uuid = "a/b+c",
                               .params = {{"type", "grpc"}, {"path", "/a b"}, {"flag", ""}}};
    ASSERT_EQ(server, expected);
    EXPECT_EQ(server->countryCode(), "DE");
    EXPECT_EQ(server->nameWithoutFlag(), "Berlin+1");
}

TEST(ServerLink, HysteriaHasADefaultPortAndKeepsAColonInItsPassword)
{
    const ServerEntry expected{"hysteria", "h.example", "h.example", 443, "user:secret"};
    EXPECT_EQ(parseServerLink("hysteria2://user:secret@H.Example"), expected);
    EXPECT_EQ(parseServerLink("hy2://user:secret@h.example/"), expected);
}

TEST(ServerLink, RefusesWhatIsNotAServer)
{
    for (const char* link : {"vless://id@host", "vless://host:443", "vless://id@:443", "VLESS://id@host:443",
                             "trojan://id@host:443", "vless://id@host:70000", "vless://id@host:443#%FF",
                             "vless://%FF@host:443", "vless://id@host:443?sni=%FF", ""})
        EXPECT_FALSE(parseServerLink(link)) << link;
}

TEST(SubscriptionBody, ReadsPlainAndBase64ListsAlike)
{
    const QByteArray plain = "vless://a@one.example:443#~~~~~~\r\nss://skipped\rhy2://b@two.example\n\n"
                             "vless://c@0.0.0.0:1#A note\n";
    const ServerList servers = parseSubscriptionBody(plain);
    ASSERT_EQ(servers.size(), 3);
    EXPECT_FALSE(servers[1].isPlaceholder());
    EXPECT_TRUE(servers[2].isPlaceholder());

    for (const QByteArray& body : {plain.toBase64().insert(76, "\r\n"), plain.toBase64().toPercentEncoding(),
                                   plain.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)})
        EXPECT_EQ(parseSubscriptionBody(body), servers) << body.toStdString();
    for (const QByteArray& body : {(plain + "\xff").toBase64(), plain.toBase64() + "!", QByteArray("<html>")})
        EXPECT_TRUE(parseSubscriptionBody(body).isEmpty()) << body.toStdString();
}

TEST(ServerEntry, ServersOnOneEndpointGetDistinctKeys)
{
    ServerList servers = parseSubscriptionBody("vless://a@h:1\nvless://b@h:2\nvless://c@h:1");
    numberServers(servers);
    EXPECT_EQ(servers[0].serverKey(), "h:1");
    EXPECT_EQ(servers[1].serverKey(), "h:2");
    EXPECT_EQ(servers[2].identity(), "c@h:1#1");
}

TEST(ServerEntry, OnlyAWholeLeadingFlagIsACountry)
{
    for (const char* name : {"🇩 Berlin ", "🇩", "🚀🇩🇪", "DE", ""}) {
        const ServerEntry server{.name = name};
        EXPECT_FALSE(server.countryCode()) << name;
        EXPECT_EQ(server.nameWithoutFlag(), name);
    }
}

TEST(ServerEntry, CacheFormRoundTripsAndRefusesWrongTypes)
{
    const ServerEntry server = *parseServerLink("vless://id@h:443?sni=s#N");
    const Json stored = server.toJson();
    EXPECT_EQ(stored.dump(),
              R"({"protocol":"vless","name":"N","address":"h","port":443,"uuid":"id","params":{"sni":"s"}})");
    EXPECT_EQ(ServerEntry::fromJson(stored), server);

    for (const Json& damage : {Json{{"port", "443"}}, Json{{"protocol", nullptr}}, Json{{"params", 1}}}) {
        Json damaged = stored;
        damaged.merge_patch(damage);
        EXPECT_FALSE(ServerEntry::fromJson(damaged)) << damage;
    }
}

}  // namespace
}  // namespace kivo
