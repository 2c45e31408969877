// A real Xray core's verdicts on documents of our kind, and what the app does with each: a link goes through the link
// parser and its judge, anything else arrives as a subscription's template and goes through screening, judging,
// validation and the document builder. Where the core refuses or crashes, the app must refuse too, or leave out the
// offending rule or entry with a warning; where the core takes a value, the app must keep it.

#include "app/corecfg/config_json.h"
#include "app/corecfg/core_config.h"
#include "app/corecfg/core_refusals.h"
#include "app/corecfg/core_template.h"
#include "app/corecfg/screening.h"
#include "app/corecfg/template_choice.h"
#include "app/servers/subscription_json.h"
#include "tests/fakes/corecfg/panel.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <cstdio>

namespace kivo {
namespace {

// One line of the data file. The test passes the link to judgeLink for cases of the kind
// "outbound" and the document to judgeTemplate for the others.
struct Verdict {
    QString id;
    QString kind;
    bool refused = false;  ///< By the core, or it crashed on it.
    Json document;
    QString link;
};

// The file holds one JSON value per line. A line that does not parse to an object, such as the
// empty one after the last line break, is skipped without a word, and a file that does not open
// gives an empty list, so the caller has to check the count.
std::vector<Verdict> readVerdicts()
{
    QFile file(KIVO_SOURCE_DIR "/tests/data/xray/verdicts.jsonl");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<Verdict> verdicts;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const Json item = json::parse(line).value_or(nullptr);
        if (!item.is_object())
            continue;
        // Whatever is not "accept" counts as refused, which puts a crash and a plain refusal
        // together. The fields read with [] have to be in the record; only the link may be absent,
        // and it is then an empty text.
        verdicts.push_back({json::textForm(item["id"]), json::textForm(item["kind"]), item["real"] != "accept",
                            item["document"], json::text(json::member(item, "link")).value_or("")});
    }
    return verdicts;
}

// The same catalog goes to the document builder and to losesRules, so that both judge a rule by
// the same geo lists.
GeoCatalog geoCatalogOfTheRun()
{
    QFile file(KIVO_SOURCE_DIR "/tests/data/xray/geo-categories.json");
    file.open(QIODevice::ReadOnly);
    const Json names = json::parse(file.readAll()).value_or(nullptr);
    GeoCatalog catalog;
    for (const Json& name : json::elements(json::member(names, "geosite")))
        catalog.siteCategories.insert(json::textForm(name));
    for (const Json& name : json::elements(json::member(names, "geoip")))
        catalog.addressCategories.insert(json::textForm(name));
    return catalog;
}

// From best to worst: the app builds all of it, builds it with something left out, or builds
// nothing. A link can only be taken or refused, as judgeLink does not look for losses.
enum class Outcome { taken, dropped, refused };

/// Keeps the documents that the app builds where KIVO_BUILT_DOCUMENTS names a folder, for the lab's judge to try.
class BuiltDocuments {
public:
    BuiltDocuments() : folder_(qEnvironmentVariable("KIVO_BUILT_DOCUMENTS")) {}

    void keep(const QString& caseId, const Json& document)
    {
        // Without the variable the folder is empty and nothing is written, as in an ordinary run.
        // The verdicts do not depend on whether a document could be kept.
        if (folder_.isEmpty() || !QDir().mkpath(folder_))
            return;
        QString name = caseId;
        // Case ids hold quotes, spaces and asterisks, which not every file system takes in a name:
        // "attrs-*-missing" becomes "attrs-_-missing".
        name.replace(QRegularExpression("[^A-Za-z0-9._-]"), "_");
        // A case builds one document for each pair of server and template, so they are numbered
        // from 1: "rx-dns-65.1.json", then "rx-dns-65.2.json". The count goes by the cleaned name,
        // so two ids that become the same one still do not overwrite each other.
        QFile file(QString("%1/%2.%3.json").arg(folder_, name).arg(++counts_[name]));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(json::encode(document));
    }

private:
    QString folder_;
    QHash<QString, int> counts_;
};

/// What the app does with a link.
Outcome judgeLink(const QString& caseId, const QString& link, const GeoCatalog& geoCatalog, BuiltDocuments& built)
{
    const auto server = parseServerLink(link);
    // The parser and the judge count alike: a link that either of them turns down is refused. The
    // judge needs a parsed server, so the order of the two matters.
    if (!server || linkRefusal(*server))
        return Outcome::refused;
    // The outcome is settled by now. The document is built only to be kept, and no loss in it is
    // looked for.
    built.keep(caseId, buildCoreConfig(*server, {.httpPort = 1080, .statsPort = 1081, .geoCatalog = geoCatalog}));
    return Outcome::taken;
}

/// A link for every server that the document's outbounds lead to, as a subscription would list them.
ServerList linksFor(const Json& document)
{
    ServerList servers;
    const Json named = withSectionNames(document);
    for (const Json& outbound : objectsOf(member(named, "outbounds"))) {
        const auto key = isProxyOutbound(outbound) ? outboundAddressKey(outbound) : std::nullopt;
        const auto server = key ? parseServerLink("vless://id@" + *key) : std::nullopt;
        // Two outbounds with the same address key give one server, so the same documents are not
        // built twice.
        if (server && std::ranges::count(servers, server->addressKey(), &ServerEntry::addressKey) == 0)
            servers.append(*server);
    }
    return servers;
}

/// The servers and hosts of a document's DNS, which screening may leave out.
qsizetype dnsEntries(const Json& document)
{
    // Servers and hosts go into one sum: two servers and three hosts make 5, and a built document
    // with 4 has lost one. The caller looks only for a smaller sum, so a larger one is no loss.
    const Json& dns = member(document, "dns");
    return std::ssize(json::elements(member(dns, "servers"))) + std::ssize(json::members(member(dns, "hosts")));
}

/// Whether the document builder leaves out rules of the template, as those of geo lists that the core lacks.
bool losesRules(const ServerTemplate& serverTemplate, const GeoCatalog& geoCatalog)
{
    // The template must not be null here; judgeTemplate skips the null ones first.
    const Json& rules = member(member(*serverTemplate, "routing"), "rules");
    const PanelRules kept = preparePanelRules(rules, geoCatalog);
    // The rule that matches everything is kept apart from the other rules, so it has to be added
    // back. Of five rules, three kept and a catch-all make 4, which is a loss; four kept and a
    // catch-all make 5, which is none.
    return std::ssize(kept.rules) + kept.catchAll.has_value() < std::ssize(json::elements(rules));
}

struct Judged {
    Outcome outcome;
    bool pinnedOnly = false;  ///< Taken only as an automatic choice, which a server's template narrows.
};

/// What the app does with a document that a subscription brings as its template.
Judged judgeTemplate(const QString& caseId, const Json& document, const GeoCatalog& geoCatalog, BuiltDocuments& kept)
{
    // The document is turned back into text, as a list of one, so that it enters by the same door
    // as a subscription's body and passes through all of the app's own steps. The links have to be
    // there already, since templates are paired with them.
    const SubscriptionResult result =
        mergeSubscriptionJson({.servers = linksFor(document)}, json::textForm(Json::array({document})));
    const TemplateSet& set = result.templates;
    if (set.isEmpty())
        return {Outcome::refused};

    // A reason given by the merge is already a loss. The documents built below can only add to it,
    // never take it back.
    bool dropped = !set.reasons.isEmpty();
    try {
        for (const ServerEntry& server : result.servers) {
            // A server is tried with its own template and with each automatic choice narrowed to
            // it, so two groups make up to three documents. A server without a template of its own
            // gets a null one from the map, which is skipped below.
            std::vector<ServerTemplate> used = {set.templates.value(server.serverKey())};
            for (const AutoGroup& group : set.autoGroups)
                used.push_back(templateForServer(set, &group, server));
            for (const ServerTemplate& serverTemplate : used) {
                if (!serverTemplate)
                    continue;
                const Json built = buildCoreConfig(
                    server, {.tun = true, .statsPort = 1, .serverTemplate = serverTemplate, .geoCatalog = geoCatalog});
                // Kept before the losses are counted, so the core can also be tried on documents
                // that lost an entry.
                kept.keep(caseId, built);
                // One document with a loss marks the whole case. The original gets its section
                // names first, because dnsEntries looks up "dns", "servers" and "hosts" by those
                // exact names.
                dropped = dropped || dnsEntries(built) < dnsEntries(withSectionNames(document)) ||
                          losesRules(serverTemplate, geoCatalog);
            }
        }
    } catch (const ConfigTypeError&) {
        // A single build that fails on a value's type refuses the whole case, even when documents
        // for earlier servers were built and kept.
        return {Outcome::refused};
    }
    // The set as a whole is not empty here, but its map of the servers' own templates may be. The
    // caller uses that to excuse a document that the app takes only in its narrowed form.
    return {dropped ? Outcome::dropped : Outcome::taken, set.templates.isEmpty()};
}

// Where the app keeps to rules of its own, stricter than the core's, or never hands the core what it refuses.
constexpr char kRuleValues[] = "template rules keep only values of the forms that the app checks";
constexpr char kRuleKeys[] = "template rules take only the allowed keys";
constexpr char kRuleTargets[] = "a template rule must lead to one of the template's outbounds or balancers";
constexpr char kRuleItems[] = "template rules that are not objects are left out";
constexpr char kRuleTag[] = "a rule's tag that is not a text is left out";
constexpr char kCatchAll[] = "the rules after one that matches every connection are never reached and are left out";
constexpr char kEmptyPattern[] = "a \"regexp:\" value must hold a pattern";
constexpr char kSections[] = "a template brings only its outbounds, routing, DNS, fake DNS, policy and observatories";
constexpr char kInsecure[] = "screening removes allowInsecure whatever its value";
constexpr char kPairing[] = "a template is paired with a link by its server's address and port";

// The test reads only the ids; the texts tell the reader why each case departs. An entry excuses a
// departure in either direction, and it must be needed: once the app agrees with the core on that
// case, the test fails until the entry is removed.
const QMap<QString, const char*> kScreened = {
    {"cidr-ip-18", kRuleValues},
    {"cidr-ip-23", kRuleValues},
    {"cidr-ip-26", kRuleValues},
    {"cidr-port-04", kCatchAll},
    {"cidr-port-10", kRuleValues},
    {"cidr-port-12", kRuleValues},
    {"cidr-port-18", kRuleValues},
    {"cidr-port-19", kRuleValues},
    {"cidr-sourceport-05", kRuleValues},
    {"cidr-sourceport-10", kRuleValues},
    {"mut-hysteria2-outboundshysteria-settings-address-empty", kPairing},
    {"mut-hysteria2-outboundshysteria-settings-address-garbage", kPairing},
    {"mut-hysteria2-outboundshysteria-settings-port-missing", kPairing},
    {"mut-hysteria2-outboundshysteria-tag-dangling", kRuleTargets},
    {"mut-hysteria2-outboundshysteria-tag-empty", kRuleTargets},
    {"mut-panel-xhttp-reality-log-list", kSections},
    {"mut-panel-xhttp-reality-log-loglevel-number", kSections},
    {"mut-panel-xhttp-reality-outboundsblackhole-tag-missing", kRuleTargets},
    {"mut-panel-xhttp-reality-outboundsdns-tag-dangling", kRuleTargets},
    {"mut-panel-xhttp-reality-outboundsdns-tag-empty", kRuleTargets},
    {"mut-panel-xhttp-reality-outboundsdns-tag-missing", kRuleTargets},
    {"mut-panel-xhttp-reality-outboundsvless-tag-empty", kRuleTargets},
    {"mut-panel-xhttp-reality-outboundsvless-tag-missing", kRuleTargets},
    {"mut-panel-xhttp-reality-routing-rules'bittorrent'-outboundTag-dangling", kRuleTargets},
    {"mut-panel-xhttp-reality-routing-rules'bittorrent'-protocol-scalar", kRuleValues},
    {"mut-panel-xhttp-reality-routing-rules'bittorrent'-text", kRuleItems},
    {"mut-panel-xhttp-reality-routing-rules-attrs-*-missing", kRuleValues},
    {"mut-panel-xhttp-reality-routing-rules-attrs-emptied", kRuleValues},
    {"mut-panel-xhttp-reality-routing-rules-domain-scalar", kRuleValues},
    {"mut-panel-xhttp-reality-routing-rules-ip-scalar", kRuleValues},
    {"mut-panel-xhttp-reality-routing-rules-list", kRuleItems},
    {"mut-panel-xhttp-reality-routing-rules-network-empty", kRuleValues},
    {"mut-panel-xhttp-reality-routing-rules-network-unknown", kRuleValues},
    {"mut-panel-xhttp-reality-routing-rules-outboundTag-dangling", kRuleTargets},
    {"mut-panel-xhttp-reality-routing-rules-ruleTag-number", kRuleTag},
    {"mut-panel-xhttp-reality-routing-rules-sourcePort-empty", kRuleValues},
    {"mut-panel-xhttp-reality-routing-rules-text", kRuleItems},
    {"mut-panel-xhttp-reality-routing-rules-user-scalar", kRuleValues},
    {"mut-routing-rich-outboundsdns-settings-emptied", kRuleKeys},
    {"mut-routing-rich-outboundsdns-settings-missing", kRuleKeys},
    {"mut-routing-rich-outboundsdns-settings-nonIPQuery-empty", kRuleKeys},
    {"mut-routing-rich-routing-rules'http', 'tls', 'quic'-missing", kRuleKeys},
    {"mut-routing-rich-routing-rules'http', 'tls', 'quic'-outboundTag-dangling", kRuleTargets},
    {"mut-routing-rich-routing-rules'http', 'tls', 'quic'-protocol-scalar", kRuleValues},
    {"mut-routing-rich-routing-rules'http', 'tls', 'quic'-type-empty", kRuleKeys},
    {"mut-routing-rich-routing-rules'http', 'tls', 'quic'-type-number", kRuleKeys},
    {"mut-routing-rich-routing-rules'http', 'tls', 'quic'-type-unknown", kRuleKeys},
    {"mut-routing-rich-routing-rules-inboundTag-emptied", kRuleKeys},
    {"mut-ss2022-outboundsshadowsocks-settings-servers-address-empty", kPairing},
    {"mut-ss2022-outboundsshadowsocks-tag-dangling", kRuleTargets},
    {"mut-ss2022-outboundsshadowsocks-tag-empty", kRuleTargets},
    {"mut-ss2022-outboundsshadowsocks-tag-missing", kRuleTargets},
    {"mut-trojan-tls-outboundstrojan-streamSettings-tlsSettings-allowInsecure-number", kInsecure},
    {"mut-trojan-tls-outboundstrojan-streamSettings-tlsSettings-allowInsecure-string", kInsecure},
    {"mut-trojan-tls-outboundstrojan-tag-dangling", kRuleTargets},
    {"mut-trojan-tls-outboundstrojan-tag-missing", kRuleTargets},
    {"mut-vless-ws-tls-outboundsvless-streamSettings-tlsSettings-allowInsecure-number", kInsecure},
    {"mut-vless-ws-tls-outboundsvless-streamSettings-tlsSettings-allowInsecure-string", kInsecure},
    {"mut-vmess-ws-tls-outboundsvmess-settings-vnext-address-garbage", kPairing},
    {"mut-vmess-ws-tls-outboundsvmess-settings-vnext-port-missing", kPairing},
    {"mut-vmess-ws-tls-outboundsvmess-streamSettings-tlsSettings-allowInsecure-number", kInsecure},
    {"mut-vmess-ws-tls-outboundsvmess-tag-empty", kRuleTargets},
    {"mut-vmess-ws-tls-outboundsvmess-tag-missing", kRuleTargets},
    {"rule-domain-dotless", kRuleValues},
    {"rule-domain-ext", kRuleValues},
    {"rule-domain-full-empty", kRuleValues},
    {"rule-domain-space", kRuleValues},
    {"rule-domain-text", kRuleValues},
    {"rule-domain-unknown-prefix", kRuleValues},
    {"rule-geosite-attr", kRuleValues},
    {"rule-inboundTag-ok", kRuleKeys},
    {"rule-inboundTag-text", kRuleKeys},
    {"rule-localPort", kRuleKeys},
    {"rule-network-bogus", kRuleValues},
    {"rule-network-empty", kRuleValues},
    {"rule-network-upper", kRuleValues},
    {"rule-process", kRuleKeys},
    {"rule-protocol-bogus", kRuleValues},
    {"rule-ruleTag-number", kRuleTag},
    {"rx-dns-65", kEmptyPattern},
    {"rx-rule-65", kEmptyPattern},
    {"tpl-routing-rich", kRuleKeys},
    {"x-rule-outbound-dangling", kRuleTargets},
};

TEST(CoreVerdicts, TheAppRefusesWhatTheCoreRefusesAndKeepsWhatItTakes)
{
    const std::vector<Verdict> verdicts = readVerdicts();
    // Without this count a missing data file or a line that does not parse would leave cases
    // untried and the test still green. It has to change along with the data.
    ASSERT_EQ(verdicts.size(), 1416);
    const GeoCatalog geoCatalog = geoCatalogOfTheRun();
    BuiltDocuments built;

    // The order carries meaning. The columns from letThrough on are failures, and the values index
    // both the names below and the five counts of a row, so a new column has to be added in all of
    // these places.
    enum Column { agree, screened, letThrough, valueDropped, falseRefusal };
    const QStringList kColumns = {"agree", "screened", "let through", "value dropped", "false refusal"};
    QMap<QString, std::array<int, 5>> counts;
    QSet<QString> departures;  // Of the listed cases, those where the app does depart from the core.
    for (const Verdict& verdict : verdicts) {
        const Judged judged = verdict.kind == u"outbound"
                                  ? Judged{judgeLink(verdict.id, verdict.link, geoCatalog, built)}
                                  : judgeTemplate(verdict.id, verdict.document, geoCatalog, built);
        // Agreement covers three cases: both take the document whole, both refuse it, or the core
        // refuses it and the app leaves something out. The last is what screening is for.
        Column column = agree;
        if (verdict.refused && judged.outcome == Outcome::taken)
            column = letThrough;
        else if (!verdict.refused && judged.outcome == Outcome::dropped)
            column = valueDropped;
        else if (!verdict.refused && judged.outcome == Outcome::refused)
            column = falseRefusal;

        // Narrowed to one server, an automatic choice leaves out its balancers and observatories; as a server's own
        // template it would be refused.
        const bool pinned = column == letThrough && judged.pinnedOnly &&
                            templateRefusal(verdict.document, TemplateUse::ownServer).has_value();
        // Only a departure can become "screened". A listed case that agrees stays out of the
        // departures, and that is how the loop below finds entries that are no longer needed.
        if (column != agree && (pinned || kScreened.contains(verdict.id))) {
            column = screened;
            departures.insert(verdict.id);
        }
        // A kind seen for the first time gets a row of zeros from the map.
        ++counts[verdict.kind][column];
        // The failure does not end the test, so one run reports every bad case and still prints
        // the table.
        if (column >= letThrough)
            ADD_FAILURE() << verdict.id.toStdString() << ": " << kColumns[column].toStdString();
    }

    for (const QString& id : kScreened.keys()) {
        if (!departures.contains(id))
            ADD_FAILURE() << id.toStdString() << ": listed as screened, but the app agrees with the core";
    }

    // The widths have to match those of the rows below, or the columns no longer line up.
    std::printf("%-10s%8s%10s%13s%15s%15s\n", "kind", "agree", "screened", "let through", "value dropped",
                "false refusal");
    for (const auto& [kind, row] : counts.asKeyValueRange())
        std::printf("%-10s%8d%10d%13d%15d%15d\n", qPrintable(kind), row[0], row[1], row[2], row[3], row[4]);
}

}  // namespace
}  // namespace kivo
