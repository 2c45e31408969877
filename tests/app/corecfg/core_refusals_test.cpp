/*
 * Pins down, word for word, why a server link, a single outbound or a whole template is refused,
 * and which ones pass. Small helpers turn an absent refusal into the text "taken", so one
 * comparison covers both outcomes in tables of inputs and expected texts. Link cases go through
 * the link parser first; template cases are laid over a base config, so that what the case adds
 * decides the result. The last tests follow a refused link into the ping config and the core
 * config, where its server loses its outbound while the others keep their numbers.
 */
#include "app/corecfg/core_config.h"
#include "app/corecfg/core_refusals.h"
#include "app/corecfg/ping_config.h"
#include "tests/fakes/corecfg/panel.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

// A hyphenated UUID of 36 characters. The id cases derive their inputs from it by removing
// hyphens, cutting and appending, so its length and the places of its hyphens matter to them.
constexpr char kUserId[] = "6b69766f-6c61-4000-8000-000000000001";
// 43 characters of unpadded URL-safe base64 carry 258 bits, enough for the 32 bytes of a REALITY
// key. The key must keep a '-' in it: the case that swaps '-' for '/' would otherwise leave it
// unchanged, and it would be taken.
constexpr char kPublicKey[] = "SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB-ed4eEE7YnRc";

// The query goes into the link as written, without escaping, so the cases can hold raw JSON. An id
// passed in replaces the default one in the user part of the link.
QString refusalOf(const QString& query, const QString& userId = kUserId)
{
    // value() throws on a link that does not parse, so a broken link fails the test instead of
    // passing for "taken". That word stands for no refusal at all.
    return linkRefusal(parseServerLink("vless://" + userId + "@h.test:443?" + query).value()).value_or("taken");
}

// Each case breaks one value of a link and expects the first reason found. Reasons about plain
// values carry the path in the config built from the link, such as streamSettings.network for the
// link's type; those about REALITY, flow or encryption are sentences without a path.
TEST(CoreRefusals, LinkValuesThatTheCoreRefusesAreNamed)
{
    // A prefix with a good key, so that a case adding a transport, short id, fingerprint or other
    // value is not refused for the key first.
    const QString reality = QString("security=reality&pbk=") + kPublicKey;
    // Near misses set the limits. A key cut to 42 characters yields only 31 bytes, and a trailing
    // '=' or a '/' is outside the unpadded URL-safe form. The short id "abc" is under 16 digits,
    // but three digits make no whole bytes. In the encryption, 24 characters pass the length of 20
    // yet make 18 bytes, not a key; padding after the key or a number of seconds in place of
    // 1rtt's key is refused too. Settings nested in downloadSettings get the same checks, with
    // that name put before the reason.
    const std::pair<QString, const char*> kCases[] = {
        {"type=h2", R"(streamSettings.network: "h2" is not a value that the core knows)"},
        {"type=quic", R"(streamSettings.network: "quic" is not a value that the core knows)"},
        {"type=tcp2", R"(streamSettings.network: "tcp2" is not a value that the core knows)"},
        {"security=xtls", R"(streamSettings.security: "xtls" is not a value that the core knows)"},
        {"security=REALITY&pbk=k", "REALITY has no settings"},
        {reality + "&type=ws", R"(REALITY is not supported over transport "ws")"},
        {reality + "&type=kcp", R"(REALITY is not supported over transport "kcp")"},
        {"security=reality", "the REALITY public key is not 32 bytes"},
        {"security=reality&pbk=" + QString(kPublicKey).chopped(1), "the REALITY public key is not 32 bytes"},
        {"security=reality&pbk=" + QString(kPublicKey) + '=', "the REALITY public key is not 32 bytes"},
        {"security=reality&pbk=" + QString(kPublicKey).replace('-', '/'), "the REALITY public key is not 32 bytes"},
        {reality + "&sid=0123456789abcdef01", "the REALITY short id is not up to 16 hexadecimal digits"},
        {reality + "&sid=abc", "the REALITY short id is not up to 16 hexadecimal digits"},
        {reality + "&pqv=abc", "the REALITY ML-DSA-65 key is not 1952 bytes"},
        {reality + "&spx=x", R"(REALITY spiderX "x" does not begin with "/")"},
        {reality + "&fp=unsafe", R"(fingerprint "unsafe" is not supported)"},
        {reality + "&fp=hellogolang", R"(fingerprint "hellogolang" is not supported)"},
        {reality + "&fp=chrome_131", R"(fingerprint "chrome_131" is not supported)"},
        {"security=tls&fp=netscape", R"(fingerprint "netscape" is not supported)"},
        {"flow=xtls-rprx-direct", R"(flow "xtls-rprx-direct" is not supported)"},
        {"encryption=aes-128-gcm", "the VLESS encryption is not supported"},
        {"encryption=mlkem768x25519plus.native.2rtt.k", "the VLESS encryption is not supported"},
        // Without a part of 20 characters or more the core crashes.
        {"encryption=mlkem768x25519plus.xorpub.0rtt.k", "the VLESS encryption is not supported"},
        {"encryption=mlkem768x25519plus.native.0rtt.AAAA", "the VLESS encryption is not supported"},
        {"encryption=mlkem768x25519plus.native.0rtt." + QString(24, 'A'), "the VLESS encryption is not supported"},
        {"encryption=mlkem768x25519plus.native.1rtt." + QString(kPublicKey) + ".100-111-1111",
         "the VLESS encryption is not supported"},
        {"encryption=mlkem768x25519plus.native.1rtt.600." + QString(kPublicKey),
         "the VLESS encryption is not supported"},
        {"type=xhttp&mode=packet", R"(streamSettings.xhttpSettings.mode: "packet" is not a value that the core knows)"},
        {"type=splithttp&extra=[1]", "streamSettings.xhttpSettings.extra: a JSON object is needed, not [1]"},
        {"type=xhttp&extra={\"xmux\":{\"maxConnections\":\"x\"}}",
         R"(streamSettings.xhttpSettings.extra.xmux.maxConnections: a number or a range such as "1-3" is needed, not "x")"},
        {R"(fm={"udp":[null]})", R"(the mask "" is not supported)"},
        {"type=xhttp&extra={\"downloadSettings\":{\"network\":\"ws\",\"security\":\"reality\"}}",
         "downloadSettings: REALITY is not supported over transport \"ws\""},
    };
    // The expectations do not stop the loop, so one run reports each case that fails, and the
    // streamed query tells which one it was.
    for (const auto& [query, reason] : kCases) {
        const QString refusal = refusalOf(query);
        EXPECT_EQ(refusal, reason) << query.toStdString();
        // A reason may quote the value it objects to, but not the user id or the public key. A new
        // message that quotes its input must leave these two out.
        EXPECT_FALSE(refusal.contains(kUserId) || refusal.contains(kPublicKey)) << refusal.toStdString();
    }
}

// An id is taken either as a UUID or as a short free text, and the length decides which reading
// applies. The bounds are 1 to 30 for the text and 32 to 36 for the UUID, so a length of 31 fits
// neither.
TEST(CoreRefusals, VlessIdsAreReadAsTheCoreReadsThem)
{
    // Without its hyphens the id is 32 hexadecimal digits, the shortest UUID form. Adding "0123"
    // gives 36 characters and is still taken, while "01234" gives 37 and is refused.
    const QString id = QString(kUserId).remove('-');
    // The text is measured in UTF-8 bytes, not in letters: 15 letters of two bytes each make 30
    // and fit, while the 16 in the refused list make 32 and do not.
    for (const QString& taken : QStringList{kUserId, id, id + "0123", "a", QString(15, u'я')})
        EXPECT_EQ(refusalOf("", taken), "taken") << taken.toStdString();
    // Length alone is not enough. With 'g' as its last digit the id is still 32 long but not
    // hexadecimal, and replacing the character at index 9 puts two hyphens side by side in an id
    // that is still 36 long. The hyphen appended to the full UUID makes it 37.
    for (const QString& refused :
         QStringList{QString(31, u'a'), id.chopped(1) + 'g', id + "01234", QString(kUserId) + '-',
                     QString(kUserId).replace(9, 1, "-"), QString(16, u'я')})
        EXPECT_EQ(refusalOf("", refused), "the VLESS id is neither a UUID nor 1 to 30 characters")
            << refused.toStdString();
}

// The counterpart of the refused links: values close to those that fail, which must not be refused
// by mistake. A check made stricter than the core would show up here.
TEST(CoreRefusals, ValuesThatTheCoreTakes)
{
    const QString reality = QString("security=reality&pbk=") + kPublicKey;
    // Some values pass only because of what stands beside them. The fingerprint "unsafe" is taken
    // with TLS but refused with REALITY, and mode and extra are not judged for kcp, though the
    // same kind of value is refused for xhttp. Names of transport, security and fingerprint may
    // differ in case. The pqv value has 2603 characters, or 15618 bits, which is the unpadded
    // length of 1952 bytes. Padding such as 100-111-1111 is taken when it stands before the key.
    for (const QString& query : QStringList{
             "", "type=raw&security=tls&fp=unsafe", "type=WS&security=TLS&fp=Firefox", "type=grpc&" + reality,
             "type=splithttp&mode=stream-one&extra={}&" + reality + "&sid=01&spx=/a&fp=hellochrome_133",
             reality + "&sid=0123456789abcdef&pqv=" + QString(2603, u'A'), "flow=xtls-rprx-vision-udp443",
             "security=tls&fp=hellosafari_26_3", "encryption=mlkem768x25519plus.native.1rtt." + QString(kPublicKey),
             "encryption=mlkem768x25519plus.random.0rtt.100-111-1111." + QString(kPublicKey),
             "type=kcp&security=none&mode=x&extra=1"})
        EXPECT_EQ(refusalOf(query), "taken") << query.toStdString();
    // The checks on type, flow and fingerprint belong to VLESS links. The same type=h2 that
    // refuses a vless link leaves this hy2 link without a refusal.
    EXPECT_FALSE(linkRefusal(parseServerLink("hy2://secret@h.test?type=h2&flow=x&fp=x").value()));
}

// The use defaults to a server's own template, under which balancers and observatories are judged
// as well; an automatic choice has to be asked for.
QString templateRefusalOf(const Json& config, TemplateUse use = TemplateUse::ownServer)
{
    return templateRefusal(config, use).value_or("taken");
}

/// A template of one server whose outbound has the members of `extra` merged in, and the sections of `rest`.
QString refusalWith(const char* extra, const char* rest = "{}")
{
    // The single outbound stands at index 0, which is why the expected paths begin with
    // outbounds[0]. Both arguments must be valid JSON, as parse throws otherwise.
    return templateRefusalOf(panelConfig({outboundTo("a.test", "proxy", Json::parse(extra))}, Json::parse(rest)));
}

// Keys match without regard to case, and a type error shows the path as the template spells it, so
// "StreamSettings" stays so in the reason. Keys that the table does not know are passed over with
// their whole content: the text under unknownKey.mark is taken, while the same text under
// sockopt.mark is refused. Reasons with a colon right after outbounds[0] come from checks that
// look at the outbound as a whole rather than at the type of one key.
TEST(CoreRefusals, TemplatesAreJudgedByTheCoresTableOfKeysAndTypes)
{
    // Where a case sets vnext to null, the address or servers given beside it are what is judged.
    // Ranges follow the width of the number: 40000 is over 32767 and fails for concurrency, and -1
    // fails for an unsigned level. A wrong id or password is described as "a number" and not
    // quoted, unlike other values. A text of ports may have spaces and a trailing comma, as in "
    // 1, 28,", but its range may not end at 70000, though the bare number 70000 is taken for
    // qType.
    const std::pair<const char*, const char*> kOutbounds[] = {
        {R"({"streamSettings": {"sockopt": {"mark": "x"}}})",
         R"(outbounds[0].streamSettings.sockopt.mark: a number is needed, not "x")"},
        {R"({"StreamSettings": {"SockOpt": {"Mark": 1.5}}})",
         "outbounds[0].StreamSettings.SockOpt.Mark: a whole number from -2147483648 to 2147483647 is needed, not 1.5"},
        {R"({"mux": {"enabled": "false"}})", R"(outbounds[0].mux.enabled: true or false is needed, not "false")"},
        {R"({"mux": {"concurrency": 40000}})",
         "outbounds[0].mux.concurrency: a whole number from -32768 to 32767 is needed, not 40000"},
        {R"({"streamSettings": {"tlsSettings": {"alpn": [1]}}})",
         "outbounds[0].streamSettings.tlsSettings.alpn: a text or a list of texts is needed, not [1]"},
        {R"({"streamSettings": {"network": "WebSocket", "wsSettings": "x"}})",
         R"(outbounds[0].streamSettings.wsSettings: a JSON object is needed, not "x")"},
        {R"({"settings": {"vnext": [{"port": "443"}]}})",
         R"(outbounds[0].settings.vnext[0].port: a number is needed, not "443")"},
        {R"({"settings": {"vnext": [{"users": [{"level": -1}]}]}})",
         "outbounds[0].settings.vnext[0].users[0].level: a whole number from 0 to 4294967295 is needed, not -1"},
        {R"({"settings": {"vnext": [{"address": "a.test", "users": [{"id": 5}]}]}})",
         "outbounds[0].settings.vnext[0].users[0].id: a text is needed, not a number"},
        {R"({"protocol": "Bogus"})", R"(outbounds[0].protocol: "Bogus" is not a value that the core knows)"},
        {R"({"protocol": null})", "outbounds[0]: the outbound has no protocol"},
        {R"({"protocol": "VLESS"})", "taken"},
        {R"({"streamSettings": {"network": "kcp", "kcpSettings": {"header": {"type": "none"}}}})",
         "outbounds[0]: mKCP takes no header or seed"},
        {R"({"streamSettings": {"network": "mkcp", "kcpSettings": {"seed": "s"}}})",
         "outbounds[0]: mKCP takes no header or seed"},
        {R"({"streamSettings": {"network": "tcp", "kcpSettings": {"header": {}}}})",
         "outbounds[0]: mKCP takes no header or seed"},
        {R"({"streamSettings": {"network": "xhttp", "xhttpSettings": {"downloadSettings": {"network": "kcp",
            "kcpSettings": {"seed": "s"}}}}})",
         "outbounds[0]: downloadSettings: mKCP takes no header or seed"},
        {R"({"streamSettings": {"security": "tls", "tlsSettings": {"echConfigList": ["AEX+"]}}})",
         R"(outbounds[0].streamSettings.tlsSettings.echConfigList: a text is needed, not ["AEX+"])"},
        {R"({"streamSettings": {"tlsSettings": {"allowInsecure": false}}})", "taken"},
        {R"({"streamSettings": {"tlsSettings": {"allowInsecure": true}}})", "taken"},  // Screening removes it.
        {R"({"streamSettings": {"network": "kcp", "kcpSettings": {"mtu": 1350}}})", "taken"},
        {R"({"streamSettings": {"security": "tls", "tlsSettings": {"echConfigList": "AEX+"}}})", "taken"},
        {R"({"settings": {"vnext": null, "address": "a.test", "port": 443, "id": "x", "encryption": "none"}})",
         "taken"},
        {R"({"settings": {"vnext": null, "address": "a.test", "port": 443, "id": "x", "flow": "x"}})",
         R"(outbounds[0].settings.flow: "x" is not a value that the core knows)"},
        {R"({"unknownKey": {"mark": "x"}, "streamSettings": {"sockopt": {"Unknown": []}}})", "taken"},
        // Each protocol's own settings.
        {R"({"protocol": "vmess", "settings": {"vnext": null, "address": "a.test", "port": 443, "id": ""}})",
         "outbounds[0]: the VMess id is neither a UUID nor 1 to 30 characters"},
        {R"({"protocol": "vmess", "settings": {"vnext": null, "address": "a.test", "port": 443, "id": "x"}})", "taken"},
        {R"({"protocol": "vmess", "settings": {"vnext": [{"address": "a.test", "port": 443,
            "users": [{"id": "x", "experiments": 1}]}]}})",
         "outbounds[0].settings.vnext[0].users[0].experiments: a text is needed, not 1"},
        {R"({"protocol": "socks", "settings": {"vnext": null, "servers": [{"address": "s.test", "port": 1080,
            "users": [{"user": "u", "pass": 1}]}]}})",
         "outbounds[0].settings.servers[0].users[0].pass: a text is needed, not a number"},
        {R"({"protocol": "http", "settings": {"vnext": null, "servers": [{"address": "h.test", "port": 8080,
            "users": [{"user": "u", "level": "0"}]}]}})",
         R"(outbounds[0].settings.servers[0].users[0].level: a number is needed, not "0")"},
        {R"({"protocol": "shadowsocks", "settings": {"vnext": null, "servers": [{"address": "s.test", "port": 8388,
            "password": "p"}]}})",
         "outbounds[0]: Shadowsocks has no cipher method"},
        {R"({"protocol": "freedom", "settings": {"vnext": null, "noises": [{"packet": "x"}]}})",
         "outbounds[0]: a noise has no type"},
        {R"({"protocol": "freedom", "settings": {"vnext": null, "noise": {"type": 1}}})",
         "outbounds[0].settings.noise.type: a text is needed, not 1"},
        {R"({"protocol": "freedom", "settings": {"vnext": null, "finalRules": [{"port": "53,x"}]}})",
         R"(outbounds[0].settings.finalRules[0].port: a port or a text of ports is needed, not "53,x")"},
        {R"({"protocol": "dns", "settings": {"vnext": null, "rules": [{"qType": "1-70000"}]}})",
         R"(outbounds[0].settings.rules[0].qType: a port or a text of ports is needed, not "1-70000")"},
        {R"({"protocol": "dns", "settings": {"vnext": null, "rules": [{"qType": " 1, 28,"}, {"qType": 70000}]}})",
         "taken"},
        {R"({"streamSettings": {"tcpSettings": {"header": "none"}}})",
         "outbounds[0]: the TCP header is not a JSON object"},
        {R"({"streamSettings": {"rawSettings": {"header": {"type": "HTTP", "request": {"path": ["/"],
            "headers": {"Host": ["a.test", 1]}}}}}})",
         R"(outbounds[0]: rawSettings.header.request.headers.Host: a text or a list of texts is needed, not ["a.test",1])"},
        {R"({"streamSettings": {"tcpSettings": {"header": {"type": "http", "response": {"status": 200}}}}})",
         "outbounds[0]: tcpSettings.header.response.status: a text is needed, not 200"},
        {R"({"streamSettings": {"tcpSettings": {"header": {"type": "http", "request": {"path": "/",
            "headers": {"Host": "a.test"}}, "response": {"status": "200"}}}}})",
         "taken"},
    };
    // The reason is compared whole, so a change to the wording, the path or the order of the
    // checks shows up here.
    for (const auto& [extra, reason] : kOutbounds)
        EXPECT_EQ(refusalWith(extra), reason) << extra;
}

// Whole templates with many sections at once, to show that the checks do not trip over ordinary
// content. A new check that refuses one of these is too strict.
TEST(CoreRefusals, TemplatesAsPanelsWriteThemAreTaken)
{
    // Holds values near the edge of the rules: a mux concurrency of -1, which fits a signed
    // number, a TCP header of type "none", which is an object and so passes, and a tcpFastOpen
    // given as a number. The outbound's dialerProxy names the tag of the second outbound.
    const Json vision = R"({"remarks": "NL", "outbounds": [
        {"tag": "proxy", "protocol": "vless", "mux": {"enabled": false, "concurrency": -1},
         "settings": {"vnext": [{"address": "nl.test", "port": 443, "users": [{"id": "6b69766f-6c61-4000-8000-000000000001",
          "alterId": 0, "email": "t@t.tt", "encryption": "none", "flow": "xtls-rprx-vision", "level": 8, "security": "auto"}]}]},
         "streamSettings": {"network": "tcp", "security": "reality", "tcpSettings": {"header": {"type": "none"}},
          "realitySettings": {"fingerprint": "chrome", "publicKey": "SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB-ed4eEE7YnRc",
           "serverName": "www.example.com", "shortId": "6ba85179e30d4fc2", "show": false, "spiderX": "/"},
          "sockopt": {"dialerProxy": "fragment", "tcpKeepAliveInterval": 15, "tcpNoDelay": true, "tcpFastOpen": 256}}},
        {"tag": "fragment", "protocol": "freedom", "settings": {"domainStrategy": "AsIs",
         "fragment": {"packets": "tlshello", "length": "100-200", "interval": "10-20"},
         "noises": [{"type": "rand", "packet": "10-20", "delay": "10-16"}, {"type": "str", "packet": "hello"}]}},
        {"tag": "direct", "protocol": "freedom"}, {"tag": "block", "protocol": "blackhole", "settings": {"response": {"type": "http"}}}],
      "dns": {"servers": ["1.1.1.1", {"address": "https://dns.google/dns-query", "domains": ["geosite:google"],
              "skipFallback": true}], "queryStrategy": "UseIPv4", "hosts": {"dns.google": ["8.8.8.8", "8.8.4.4"]}},
      "policy": {"levels": {"8": {"connIdle": 300, "downlinkOnly": 1, "handshake": 4, "uplinkOnly": 1}},
                 "system": {"statsOutboundUplink": true, "statsOutboundDownlink": true}},
      "routing": {"domainStrategy": "AsIs", "rules": [{"type": "field", "ip": ["geoip:private"], "outboundTag": "direct"}]}})"_ordered;
    // The leastPing balancer and its fallback pass only because the observatory section is there.
    // This template also covers the flat form of VLESS settings, with address and id directly in
    // settings, an ECH list given as one text, and download settings nested in extra with a
    // transport of their own.
    const Json hysteria = R"({"remarks": "DE", "outbounds": [
        {"tag": "proxy", "protocol": "hysteria", "settings": {"version": 2, "address": "de.test", "port": 443},
         "streamSettings": {"network": "hysteria", "security": "tls", "tlsSettings": {"serverName": "de.test",
          "alpn": ["h3"], "echConfigList": "AEX+DQ"}, "hysteriaSettings": {"version": 2, "auth": "secret",
          "up": "50 mbps", "down": "100 mbps", "udpIdleTimeout": 60},
          "finalmask": {"udp": [{"type": "salamander", "settings": {"password": "p"}}]}}},
        {"tag": "xhttp", "protocol": "vless", "settings": {"address": "de.test", "port": 8443,
          "id": "6b69766f-6c61-4000-8000-000000000001", "encryption": "none"},
         "streamSettings": {"network": "xhttp", "security": "tls", "tlsSettings": {"fingerprint": "hellochrome_131"},
          "xhttpSettings": {"path": "/x", "mode": "stream-one", "extra": {"xPaddingBytes": "100-1000",
           "xmux": {"maxConcurrency": "16-32", "hKeepAlivePeriod": 30},
           "downloadSettings": {"network": "xhttp", "security": "none", "xhttpSettings": {"path": "/d"}}}}}}],
      "observatory": {"subjectSelector": ["proxy", "xhttp"], "probeInterval": "1m", "enableConcurrency": true},
      "routing": {"balancers": [{"tag": "all", "selector": ["proxy", "xhttp"], "strategy": {"type": "leastPing"},
                                 "fallbackTag": "xhttp"}]}})"_ordered;
    EXPECT_EQ(templateRefusalOf(vision), "taken");
    EXPECT_EQ(templateRefusalOf(hysteria), "taken");
}

// Covers values that have the wrong shape for a section or are missing where the core needs them.
// Null gets special care: in a list of servers, hosts or noises it has to be refused, while a null
// address counts the same as an absent one.
TEST(CoreRefusals, ValuesThatCrashTheCoreAreRefused)
{
    const std::pair<const char*, const char*> kSections[] = {
        {R"({"dns": {"servers": [{"port": 53}]}})", "dns.servers[0].address: is needed"},
        {R"({"dns": {"servers": [{"address": null}]}})", "dns.servers[0].address: is needed"},
        {R"({"dns": {"servers": ["1.1.1.1", null]}})", "dns.servers[1]: a text or a JSON object is needed, not null"},
        {R"({"dns": {"hosts": {"a.example.com": null}}})", "dns.hosts.a.example.com: null crashes the core"},
        {R"({"DNS": {"Hosts": {"a.example.com": ["1.2.3.4", 5]}}})",
         R"(dns.Hosts.a.example.com: an address or a list of addresses is needed, not ["1.2.3.4",5])"},
        {R"({"dns": {"servers": [{"address": "8.8.8.8", "expectIPs": "not-an-ip"}]}})",
         R"(dns.servers[0].expectIPs: "not-an-ip" is not an IP address or network)"},
        {R"({"dns": {"servers": [{"address": "8.8.8.8", "UnexpectedIPs": "::ffff:0:0/96"}]}})",
         R"(dns.servers[0].unexpectedIPs: "::ffff:0:0/96" is not an IP address or network)"},
        {R"j({"dns": {"servers": [{"address": "8.8.8.8", "domains": "regexp:(?=a)"}]}})j",
         R"j(dns.servers[0].domains: the core cannot read the pattern "regexp:(?=a)")j"},
        {R"({"dns": {"servers": [{"address": "8.8.8.8", "expectIPs": "1.2.3.4/", "expectedIPs": "[2001:db8::1]",
            "unexpectedIPs": "10.0.0.0/8 ", "domains": "regexp:^a"}, {"address": "1.1.1.1", "expectIPs": "geoip:ru"}]}})",
         "taken"},
        {R"({"dns": {"servers": ["1.1.1.1:53"]}})",
         R"(dns.servers[0]: the address "1.1.1.1:53" has a port; it belongs in "port")"},
        {R"({"outbounds": [{"tag": "f", "protocol": "freedom", "settings": {"noises": [null]}}]})",
         "outbounds[1].settings.noises: an item that is null crashes the core"},
        {R"({"outbounds": [{"tag": "s", "protocol": "socks", "settings": {"servers": [{"port": 1080}]}}]})",
         "outbounds[1]: socks server has no address"},
        {R"({"outbounds": [{"tag": "h", "protocol": "http", "settings": {"port": 8080}}]})",
         "outbounds[1]: HTTP server has no address"},
        {R"({"outbounds": [{"tag": "h", "protocol": "hysteria", "settings": {"version": 2}}]})",
         "outbounds[1].settings.address: is needed"},
        {R"({"outbounds": [{"tag": "h", "protocol": "hysteria", "settings": null}]})",
         "outbounds[1].settings.version: must be 2"},
        {R"({"fakedns": [{"ipPool": 1}]})", "fakedns[0].ipPool: a text is needed, not 1"},
        {R"({"policy": {"levels": {"x": {}}}})", "policy.levels.x: the name is not a number"},
        {R"({"policy": {"levels": {"0": {"connIdle": -1}}}})",
         "policy.levels.0.connIdle: a whole number from 0 to 4294967295 is needed, not -1"},
        {R"({"observatory": {"probeInterval": 60}})",
         R"(observatory.probeInterval: a duration such as "10s" is needed, not 60)"},
        {R"({"observatory": {"probeInterval": "1m30s"}, "dns": {"servers": ["1.1.1.1", {"address": "8.8.8.8"}],
            "hosts": {"a.example.com": "1.2.3.4"}}, "fakedns": {"ipPool": "198.18.0.0/15"}})",
         "taken"},
    };
    for (const auto& [rest, reason] : kSections) {
        Json config = Json::parse(rest);
        // This has to be a copy, because the next line overwrites the member it was read from. A
        // case without outbounds simply adds none.
        const Json extra = json::member(config, "outbounds");
        // Puts a plain server first, so that a case about dns or policy is not judged on a
        // template without an outbound.
        config["outbounds"] = Json::array({outboundTo("a.test", "proxy")});
        for (const Json& outbound : json::elements(extra))
            config["outbounds"].push_back(outbound);
        // The section under test is the text that the case was parsed from, so a failure prints
        // that rather than the assembled config.
        EXPECT_EQ(templateRefusalOf(config), reason) << rest;
    }
}

// VLESS settings may have one server in vnext or the flat form, and the counts in the reasons come
// from vnext. A list called servers, as other protocols use, does not count, so it gives "not 0"
// just as an empty vnext does.
TEST(CoreRefusals, AVlessOutboundHasOneServerWithOneUser)
{
    // The id and encryption are ones that the checks take, so the refusals below come from the
    // number of servers or users or from the missing address.
    const Json user = {{"id", "x"}, {"encryption", "none"}};
    const Json server = {{"address", "b.test"}, {"port", 443}, {"users", Json::array({user})}};
    // The key VNext is found despite its case, and its two users are counted. The last case lacks
    // encryption and is refused, although a link that leaves it out is taken: in an outbound
    // "none" has to be written.
    const std::pair<Json, const char*> kCases[] = {
        {{{"servers", Json::array({server})}}, "VLESS needs exactly one vnext server, not 0"},
        {{{"vnext", Json::array()}}, "VLESS needs exactly one vnext server, not 0"},
        {{{"vnext", Json::array({server, server})}}, "VLESS needs exactly one vnext server, not 2"},
        {{{"vnext", Json::array({Json{{"port", 443}, {"users", Json::array({user})}}})}},
         "the VLESS server has no address"},
        {{{"vnext", Json::array({Json{{"address", "b.test"}, {"port", 443}}})}}, "VLESS needs exactly one user, not 0"},
        {{{"VNext", Json::array({Json{{"Address", "b.test"}, {"Users", Json::array({user, user})}}})}},
         "VLESS needs exactly one user, not 2"},
        {{{"vnext", Json::array({server})}}, "taken"},
        {{{"address", "b.test"}, {"port", 443}, {"id", "x"}, {"encryption", "none"}}, "taken"},
        {{{"address", "b.test"}, {"port", 443}, {"id", "x"}}, "the VLESS encryption is not supported"},
    };
    for (const auto& [settings, reason] : kCases) {
        const Json outbound = {{"tag", "b"}, {"protocol", "vless"}, {"settings", settings}};
        // The outbound is judged by itself and not within a template, so the reasons carry no
        // outbounds[0] in front.
        EXPECT_EQ(outboundRefusal(outbound).value_or("taken"), reason) << settings.dump();
    }
}

// Rules that no single section can settle: whether a balancer may stand depends on its strategy,
// its fallback and on an observatory elsewhere in the template.
TEST(CoreRefusals, WhatOneSectionDemandsOfAnotherIsJudged)
{
    const Json nl = outboundTo("nl.test", "nl");
    // Builds a template with the outbounds "proxy" and "nl" and one balancer, which is therefore
    // routing.balancers[0] in the reasons. The section is written as "Routing" to show that its
    // name is found whatever its case.
    const auto balanced = [&](const char* balancer, const char* rest = "{}") {
        Json config = panelConfig({outboundTo("a.test", "proxy"), nl}, Json::parse(rest));
        config["Routing"] = {{"balancers", Json::array({Json::parse(balancer)})}};
        return templateRefusalOf(config);
    };
    // Either kind of observatory meets the demand: the plain one serves the leastPing case and the
    // burst one the fallback case.
    constexpr char kObservatory[] = R"({"observatory": {"subjectSelector": ["nl"]}})";
    constexpr char kBurst[] = R"({"burstObservatory": {"pingConfig": {"interval": "1m"}}})";
    // The strategy is compared in lower case, so the reason shows "leastping" for "leastPing".
    EXPECT_EQ(balanced(R"({"tag": "b", "selector": ["nl"], "strategy": {"type": "leastPing"}})"),
              R"(routing.balancers[0]: strategy "leastping" needs an observatory)");
    EXPECT_EQ(balanced(R"({"tag": "b", "Selector": ["nl"], "Strategy": {"Type": "LEASTLOAD"}})"),
              R"(routing.balancers[0]: strategy "leastload" needs an observatory)");
    // A fallback alone asks for an observatory, even when no strategy is given.
    EXPECT_EQ(balanced(R"({"tag": "b", "selector": ["nl"], "fallbackTag": "proxy"})"),
              "routing.balancers[0]: a fallback needs an observatory");
    EXPECT_EQ(balanced(R"({"tag": "b", "selector": ["nl"], "strategy": {"type": "leastPing"}})", kObservatory),
              "taken");
    EXPECT_EQ(balanced(R"({"tag": "b", "selector": ["nl"], "fallbackTag": "proxy"})", kBurst), "taken");
    // With roundRobin and no fallback no observatory is needed. The selector may be one text
    // instead of a list.
    EXPECT_EQ(balanced(R"({"tag": "b", "selector": "nl", "strategy": {"type": "roundRobin"}})"), "taken");
    EXPECT_EQ(balanced(R"({"tag": "b", "selector": []})"), "routing.balancers[0]: the selector is empty");
    EXPECT_EQ(balanced(R"({"tag": "b", "selector": ["nl"], "strategy": {"type": "fastest"}})"),
              R"(routing.balancers[0].strategy.type: "fastest" is not a value that the core knows)");
    EXPECT_EQ(balanced(R"({"selector": []})"), "taken");  // Validation leaves a balancer without a tag out.
    // An observatory that is present must also be complete: a burst one without pingConfig is
    // refused for that.
    EXPECT_EQ(balanced(R"({"tag": "b", "selector": ["nl"]})", R"({"burstObservatory": {}})"),
              "burstObservatory.pingConfig: is needed");

    // Pinned to one server, an automatic choice loses its balancers and observatories.
    Json group = panelConfig({outboundTo("a.test", "a"), nl}, Json::parse(R"({"observatory": {"probeInterval": 1}})"));
    group["routing"] = {{"balancers", Json::array({Json::parse(R"({"tag": "b", "selector": []})")})}};
    EXPECT_EQ(templateRefusalOf(group, TemplateUse::automaticChoice), "taken");
    // As a server's own template the same config is refused, and of its two faults the one in the
    // observatory is reported.
    EXPECT_EQ(templateRefusalOf(group), "observatory.probeInterval: a duration such as \"10s\" is needed, not 1");

    // The second outbound with the tag gets the blame, not the first.
    EXPECT_EQ(templateRefusalOf(panelConfig({outboundTo("a.test", "proxy"), outboundTo("b.test", "proxy")})),
              R"(outbounds[1]: the tag "proxy" is already taken)");
    // Empty tags are exempt from this rule and may repeat.
    EXPECT_EQ(templateRefusalOf(panelConfig({outboundTo("a.test", ""), outboundTo("b.test", "")})), "taken");
}

// One bad link must not spoil the ping config of the other servers, nor shift their ports.
TEST(CoreRefusals, AServerWhoseLinkTheCoreRefusesGetsNoPingPort)
{
    const ServerEntry refused = *parseServerLink("vless://id@a.test:443?type=h2");
    // The three servers are offered ports 10, 11 and 12. The third has the same refused link as
    // the second, but also a template that is taken, and then the template decides.
    const auto [document, ports] =
        buildPingConfig({{serverAt("a.test")}, {refused}, {refused, panelTemplate({outboundTo("a.test", "proxy")})}},
                        {10, 11, 12}, {}, std::nullopt, false);
    // Results stay in line with the input: the refused server keeps its place with no port, and 11
    // is not handed on to the next one.
    EXPECT_EQ(ports, (QList<std::optional<int>>{10, std::nullopt, 12}));
    // The tag carries the position of the server, so the third stays ping-2 and is not renumbered
    // to ping-1.
    EXPECT_EQ(column(document["outbounds"]), "block ping-0 ping-2");
}

// A program assigned to a refused server is blocked and does not fall back to the main server, so
// its traffic does not leave by a way that the user did not choose.
TEST(CoreRefusals, ProgramsOfAServerWhoseLinkTheCoreRefusesAreBlocked)
{
    const ServerEntry refused = *parseServerLink("vless://id@bad.test:443?type=h2");
    const ServerEntry main = serverAt("main.test");
    // Programs refer to servers by key, here the one of the refused link and "good.test:443". Both
    // servers must be in the list given to splitRoutingFor below.
    const SplitChoices choices{.appServers = {{"a.exe", refused.serverKey()}, {"b.exe", "good.test:443"}}};
    const Json document =
        buildCoreConfig(main, {.split = splitRoutingFor(choices, {main, refused, serverAt("good.test")}, {})});
    // There is no app-0, since the server of a.exe is refused, while b.exe keeps the number 1 from
    // its place in the choices.
    EXPECT_EQ(column(document["outbounds"]), "proxy direct block app-1");
    // The rule of a.exe is still there but points to block; dropping the rule instead would let
    // the program take the default way out.
    EXPECT_EQ(column(document["routing"]["rules"], "outboundTag"), "direct block app-1");
}

}  // namespace
}  // namespace kivo
