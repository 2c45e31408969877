/*
 * Translates between SettingsValues and one JSON object through a single ordered table of keys,
 * each with a writer and a reader. settingsDocument runs the writers and skips those that give
 * null. readSettingsDocument starts from default values and runs the readers in table order, so a
 * reader may rely on the fields of keys before it but not on those after. A reader reports a bad
 * value by throwing FormatError, which costs only its own key. preferenceKeys draws on the same
 * table, so a key is declared, read, written and placed in an export at one spot.
 */
#include "app/core/settings_document.h"

#include "app/base/error.h"
#include "app/base/ip_address.h"
#include "app/base/log.h"
#include "app/core/settings_codec.h"

#include <functional>

namespace kivo {
namespace {

using namespace settings_codec;
using Values = SettingsValues;
using Condition = bool (*)(const Values&);

/// Where a settings export carries a preference: in a section, or nowhere for one that belongs to this computer.
struct Carried {
    std::optional<QString> section;
};

// These names must match the section names of the export table in settings_export.cpp.
const Carried kSplit{"split"};
const Carried kInterface{"interface"};
const Carried kOther{"other"};
const Carried kKeptHere{};

/// One key of the document, in both directions.
struct Key {
    // Only the pointer is kept, so it has to outlive the table; the table passes string literals.
    const char* name;
    /// Null leaves the key out.
    std::function<Json(const Values&)> write;
    /// Called also for a missing key, with null. It sees the values of the keys before it.
    std::function<void(const Json& stored, Values&, const Json& document)> read;
    /// Set for the keys of preferences.
    std::optional<Carried> carried = {};

    // This and the modifiers below work on a temporary Key and move it on, so they can be chained
    // inside the table's initializer.
    Key carriedIn(Carried place) &&
    {
        carried = std::move(place);
        return std::move(*this);
    }

    // Limits the writing only: a key that is already stored is still read, whatever the condition
    // says.
    Key writtenIf(Condition condition) &&
    {
        // The capture copies the writer as it is now, before the member is replaced. Going through
        // `this` instead would make the new writer call itself, or use a Key that has since been
        // moved away.
        write = [condition, write = write](const Values& values) { return condition(values) ? write(values) : Json(); };
        return std::move(*this);
    }

    // Limits both directions. While the condition is false the reader does not run at all, so the
    // field keeps its default and even a value of the wrong kind is no problem. It wraps what was
    // chained before it: in `.then(completeAccount).onlyIf(signedIn)` the step is skipped too. The
    // condition sees only the keys read so far.
    Key onlyIf(Condition condition) &&
    {
        read = [condition, read = read](const Json& stored, Values& values, const Json& document) {
            if (condition(values))
                read(stored, values, document);
        };
        return std::move(*this).writtenIf(condition);
    }

    /// Corrects what was read, or fills it in from the keys of old versions.
    Key then(void (*step)(const Json& stored, Values&, const Json& document)) &&
    {
        read = [step, read = read](const Json& stored, Values& values, const Json& document) {
            read(stored, values, document);
            // Not reached when the read throws, so a value of the wrong kind is never replaced
            // from an old key. For a missing key it does run, with null.
            step(stored, values, document);
        };
        return std::move(*this);
    }
};

enum Option { none, always, strict };

// A key equal to its default is normally not stored, so changing a default also changes what
// existing documents without that key mean. Keys marked `always` keep what was stored.
const Values kDefaults;

template <typename T>
struct Unwrapped {
    using type = T;
};
// An empty optional encodes to null, which tells nothing about the kind, so the kind is taken from
// the type inside.
template <typename T>
struct Unwrapped<std::optional<T>> {
    using type = T;
};

/// Whether a stored value has another JSON kind than the field's writer gives it: a text where a list belongs, say.
template <typename T>
bool isOfOtherKind(const Json& stored)
{
    static const Json written = encode(typename Unwrapped<T>::type{});
    // The JSON library has separate types for signed, unsigned and floating numbers. They count as
    // one kind here, so 5 and 5.0 do not differ.
    const auto kind = [](const Json& value) { return value.is_number() ? Json::value_t::number_float : value.type(); };
    // A stored null stands for a missing key. When the default of T itself encodes to null there
    // is no kind to compare with, and nothing is reported.
    return !stored.is_null() && !written.is_null() && kind(stored) != kind(written);
}

/// A key that holds one field. It is written when it differs from the default, or `always`. A value that cannot be
/// read gives the default: as a problem when it is of another JSON kind or the key is `strict`, else silently, for
/// the values that other versions wrote.
template <typename T, typename Owner>
Key anyField(const char* name, T Owner::* member, Option option, bool (*valid)(std::type_identity_t<T>))
{
    const auto write = [=](const Values& values) {
        return option == always || values.*member != kDefaults.*member ? encode(values.*member) : Json();
    };
    const auto read = [=](const Json& stored, Values& values, const Json&) {
        T value{};
        // For example, a number outside the range for "lanPort" decodes but fails isLanPort; it is
        // still a number and the key is not strict, so the default stays silently. A text there is
        // of another kind and throws. Decoding into a local value keeps a refused one out of the
        // settings.
        if (decode(stored, value) && (!valid || valid(value)))
            values.*member = std::move(value);
        else if ((option == strict && !stored.is_null()) || isOfOtherKind<T>(stored))
            throw FormatError("wrong kind of value");
    };
    return {name, write, read};
}

// The type of a pointer to an inherited member names the base, Preferences, and template deduction
// does not convert it to SettingsValues. A preference therefore cannot match this overload by
// mistake.
template <typename T>
Key field(const char* name, T SettingsValues::* member, Option option = none,
          bool (*valid)(std::type_identity_t<T>) = nullptr)
{
    return anyField(name, member, option, valid);
}

/// A preference's key says where an export carries it, so that none is left out of its section. Without `carried` it
/// does not compile.
template <typename T>
Key field(Carried carried, const char* name, T Preferences::* member, Option option = none,
          bool (*valid)(std::type_identity_t<T>) = nullptr)
{
    return anyField(name, member, option, valid).carriedIn(std::move(carried));
}

// clang-format off
bool signedIn(const Values& values) { return values.signedIn(); }
bool usesGrant(const Values& values) { return values.usesGrant(); }
bool reminderStillHidden(const Values& values) { return values.linkReminderHidden > now(); }
// Compares both columns at once, so "leftBlocks" and "rightBlocks" are written together or not at
// all; readHomeBlocks ignores the right one without a left list.
bool blocksMoved(const Values& values) { return values.homeBlocks != kDefaults.homeBlocks; }
bool isLanPort(int port) { return port >= kLowestLanPort && port <= kHighestLanPort; }
bool isGraphSpan(int minutes) { return std::ranges::count(kGraphMinutesChoices, minutes) > 0; }
bool isSamplePeriod(int period) { return std::ranges::count(kTrafficMsChoices, period) > 0; }
// clang-format on

void keepKnownWidgets(const Json&, Values& values, const Json&)
{
    // Any other name is dropped silently, so a new widget has to be added here or its setting is
    // lost at the next reading.
    values.homeWidgets.intersect({"days", "usage"});
}

void completeAccount(const Json&, Values& values, const Json&)
{
    // The address and the token come from their own keys, which stand earlier in the table, and
    // overwrite whatever the cache held. A cached account without a subscription address is
    // discarded; a missing token becomes an empty text.
    if (values.account && values.subscriptionUrl) {
        values.account->subscriptionUrl = *values.subscriptionUrl;
        values.account->refreshToken = values.cabinetRefresh.value_or(QString());
    } else {
        values.account.reset();
    }
}

QStringList textsAmong(const Json& list)
{
    QStringList texts;
    for (const auto& entry : json::elements(list)) {
        if (const auto text = json::text(entry))
            texts.append(*text);
    }
    return texts;
}

void requireList(const Json& stored)
{
    if (!stored.is_null() && !stored.is_array())
        throw FormatError("wrong kind of value");
}

// Belongs to "leftBlocks" but sets both columns. An empty left list still counts as stored, so
// "graphFirst" matters only when the key is missing: another kind has already thrown in
// requireList.
void readHomeBlocks(const Json& left, Values& values, const Json& document)
{
    const Json& right = json::member(document, "rightBlocks");
    requireList(left);
    if (left.is_array())
        values.homeBlocks = normalizeHomeBlocks(textsAmong(left), textsAmong(right));
    else if (json::isTrue(json::member(document, "graphFirst")))
        values.homeBlocks = normalizeHomeBlocks({"graph", "speed"}, {});
}

// What old versions wrote.

void orLegacyAutoGroup(const Json&, Values& values, const Json& document)
{
    // Fills a field of its own, so the templates just read stay as they are.
    if (const auto members = json::texts(json::member(document, "autoServers")))
        values.legacyAutoGroup = {.members = *members, .fallback = json::text(json::member(document, "autoFallback"))};
}

/// The server key used to follow the user id and an "@".
void dropUserId(const Json&, Values& values, const Json&)
{
    // "17@abc" becomes "abc". Without an "@" indexOf gives -1, the slice starts at 0 and the key
    // stays whole.
    if (values.selectedId)
        values.selectedId = values.selectedId->sliced(values.selectedId->indexOf(u'@') + 1);
}

void orAutoConnect(const Json& stored, Values& values, const Json& document)
{
    // Tests for a missing key, not for false: "vpnOn" is written even at its default, so a stored
    // false wins over an old "autoConnect".
    if (stored.is_null())
        values.vpnOn = json::isTrue(json::member(document, "autoConnect"));
}

void orCompact(const Json& stored, Values& values, const Json& document)
{
    // Decodes again because the field alone cannot tell a stored default from a missing or unknown
    // view. Only the latter two may fall back to "compact".
    if (ServerView view{}; !decode(stored, view) && json::isTrue(json::member(document, "compact")))
        values.serverView = ServerView::compact;
}

QList<UserRule> legacyRulesFromLists(const Json& list, RuleAction action)
{
    QList<UserRule> rules;
    for (const auto& entry : textsAmong(list)) {
        const bool ip = isGeoToken(entry) && entry.startsWith(u"geoip:");
        // An entry that does not pass is dropped without a trace: refusedRules covers only what is
        // stored under "userRules".
        if (const auto value = normalizeUserRuleValue(entry, ip))
            rules.append({.ip = ip, .value = *value, .action = action});
    }
    return rules;
}

void orSiteLists(const Json& stored, Values& values, const Json& document)
{
    // An empty list counts as stored, so the old site lists do not come back once the user has
    // removed all rules.
    if (!stored.is_array()) {
        values.userRules = legacyRulesFromLists(json::member(document, "excludedSites"), RuleAction::direct) +
                           legacyRulesFromLists(json::member(document, "proxySites"), RuleAction::proxy);
    }
}

void orBypassWhenListed(const Json& stored, Values& values, const Json&)
{
    // Needs excludedApps already read, so "appsMode" must stay after it in the table. A stored
    // mode that can be read always wins, even with programs listed.
    if (AppsMode mode{}; !decode(stored, mode) && !values.excludedApps.isEmpty())
        values.appsMode = AppsMode::bypass;
}

/// A key that holds an object of several fields: one of another kind gives their defaults, as a problem.
template <void (*Decode)(const Json&, Values&)>
void readObjectWith(const Json& stored, Values& values, const Json&)
{
    Decode(stored, values);
    if (!stored.is_null() && !stored.is_object())
        throw FormatError("wrong kind of value");
}

/// Every key, in the document's order.
const std::vector<Key>& keys()
{
    // Keep "subscriptionUrl" and "cabinetRefresh" ahead of "accountCache", and "excludedApps"
    // ahead of "appsMode", as the later readers use those fields. The entries built directly as
    // `Key{...}` bypass the check in `field`, so a preference among them needs its `carriedIn`
    // added by hand.
    static const std::vector<Key> table{
        field("subscriptionUrl", &Values::subscriptionUrl, strict),
        field("cabinetRefresh", &Values::cabinetRefresh, strict),
        field(kInterface, "homeWidgets", &Values::homeWidgets, strict).then(keepKnownWidgets),
        field("grantFingerprint", &Values::grantFingerprintValue).writtenIf(usesGrant),
        field("grantUnknown", &Values::grantUnknown).writtenIf(usesGrant),
        field("logSentAt", &Values::logSentAt),
        field("resumeAt", &Values::resumeAt),
        field("logCode", &Values::logCode),
        field("devicesCache", &Values::devices).onlyIf(signedIn),
        field("devicesKnown", &Values::devicesKnown, strict).onlyIf(signedIn),
        field("devicesNew", &Values::devicesNew).onlyIf(signedIn),
        Key{"usage", encodeUsage, readObjectWith<decodeUsage>},
        Key{"trafficDays", encodeTrafficDays, readObjectWith<decodeTrafficDays>}.onlyIf(signedIn),
        field("accountCache", &Values::account).then(completeAccount).onlyIf(signedIn),
        field("selectedAuto", &Values::selectedAuto, strict),
        field("serverFallbacks", &Values::serverFallbacks),
        field("subRules", &Values::subRules),
        field("serverTemplates", &Values::serverTemplates).then(orLegacyAutoGroup),
        field("selectedId", &Values::selectedId).then(dropUserId),
        field("serversCache", &Values::serversCache),
        field("deviceKey", &Values::deviceKey, strict),
        field(kOther, "mode", &Values::mode, always),
        field("vpnOn", &Values::vpnOn, always).then(orAutoConnect),
        field(kOther, "killSwitch", &Values::killSwitch),
        field(kOther, "lanShare", &Values::lanShare),
        field(kOther, "lanPort", &Values::lanPort, none, isLanPort),
        field(kOther, "lanBlocked", &Values::lanBlocked, strict),
        field(kInterface, "serverView", &Values::serverView).then(orCompact),
        field(kInterface, "lang", &Values::language),
        field("expiryNotified", &Values::expiryNotified, strict),
        field(kInterface, "manualOrder", &Values::manualOrder),
        field(kInterface, "manualMoved", &Values::manualMoved),
        field(kKeptHere, "winPos", &Values::windowPosition),
        field(kInterface, "showGraph", &Values::showGraph, always),
        Key{"leftBlocks", [](const Values& values) { return encode(values.homeBlocks.left); }, readHomeBlocks}
            .writtenIf(blocksMoved)
            .carriedIn(kInterface),
        Key{"rightBlocks", [](const Values& values) { return encode(values.homeBlocks.right); },
            [](const Json& stored, Values&, const Json&) { requireList(stored); }}
            .writtenIf(blocksMoved)
            .carriedIn(kInterface),
        field(kInterface, "graphMinutes", &Values::graphMinutes, none, isGraphSpan),
        field(kInterface, "trafficMs", &Values::trafficMs, none, isSamplePeriod),
        field(kKeptHere, "betaUpdates", &Values::betaUpdates, always),
        field(kSplit, "userRules", &Values::userRules).then(orSiteLists),
        field(kSplit, "excludedApps", &Values::excludedApps, strict),
        field(kSplit, "appServers", &Values::appServers),
        field(kSplit, "appsMode", &Values::appsMode, always).then(orBypassWhenListed),
        field(kInterface, "hidden", &Values::hidden, strict),
        field(kKeptHere, "linkReminderHidden", &Values::linkReminderHidden).writtenIf(reminderStillHidden),
        field(kInterface, "collapsedGroups", &Values::collapsedGroups, strict),
        field(kKeptHere, "win", &Values::windowSize),
    };
    return table;
}

}  // namespace

Json settingsDocument(const SettingsValues& values)
{
    Json document = Json::object();
    for (const auto& key : keys()) {
        // Null also comes from an empty optional or a failed condition. Reading treats null and a
        // missing key alike, so nothing is lost by leaving it out.
        if (Json value = key.write(values); !value.is_null())
            document[key.name] = std::move(value);
    }
    return document;
}

QList<std::pair<QString, std::optional<QString>>> preferenceKeys()
{
    QList<std::pair<QString, std::optional<QString>>> preferences;
    for (const auto& key : keys()) {
        // Two levels of optional: a key without `carried` is no preference and is skipped, while a
        // preference that stays on this computer is listed with an empty section.
        if (key.carried)
            preferences.append({key.name, key.carried->section});
    }
    return preferences;
}

SettingsReading readSettingsDocument(const Json& document)
{
    SettingsReading reading;
    for (const auto& key : keys()) {
        // The try block sits inside the loop so that one unreadable key does not stop the keys
        // after it.
        try {
            if (key.read)
                key.read(json::member(document, key.name), reading.values, document);
        } catch (const FormatError& error) {
            reading.problems.append(key.name + (": " + error.text()));
        }
    }
    // Those that only old versions wrote, which the keys above read when their own is missing.
    for (const auto& [name, kind] : {std::pair{"excludedSites", Json::value_t::array},
                                     {"proxySites", Json::value_t::array},
                                     {"compact", Json::value_t::boolean},
                                     {"graphFirst", Json::value_t::boolean}}) {
        // Checked even when the current key was present and its reader never looked at the old
        // one.
        if (const Json& stored = json::member(document, name); !stored.is_null() && stored.type() != kind)
            reading.problems.append(name + QString(": wrong kind of value"));
    }
    // Refused rules and addresses are kept apart from `problems`: importedPreferences rejects a
    // file that has a problem, but only logs these entries and goes on.
    for (const auto& rule : json::elements(json::member(document, "userRules"))) {
        if (!userRuleFromJson(rule))
            reading.refusedRules.append(QString::fromStdString(rule.dump()));
    }
    // They go into a rule of the core's document, which the core refuses whole for a value that is no address.
    reading.values.lanBlocked.removeIf([&](const QString& entry) {
        if (IpAddress::parse(entry))
            return false;
        reading.refusedLanAddresses.append(entry);
        return true;
    });
    return reading;
}

void logDroppedEntries(const SettingsReading& reading)
{
    logEach("settings: user rule dropped: ", reading.refusedRules);
    QStringList addresses;
    // JSON form escapes quotes and line breaks, so an odd entry stays on one log line. The refused
    // rules are JSON text already.
    for (const QString& address : reading.refusedLanAddresses)
        addresses.append(QString::fromUtf8(json::encode(Json(address))));
    logEach("settings: blocked LAN device dropped: ", addresses);
}

}  // namespace kivo
