/*
 * Turns settings values into JSON and back through overloads of `encode` and `decode` chosen by
 * the type of the field. The result of `decode` tells whether the stored value had the right form;
 * a single value that did not leaves its field alone, so a default set beforehand survives.
 * Records use one member list for both directions, and lists of records skip entries they cannot
 * read. Usage and traffic days have their own functions, since each covers several fields of the
 * settings.
 */
#include "app/core/settings_codec.h"

#include "app/base/error.h"

namespace kivo::settings_codec {
namespace {

// In milliseconds, before or after the epoch. Any time within it also fits a qint64.
constexpr double kLatestTime = 8.64e15;

// Writes only what was really read; otherwise the field keeps its value and the result is false.
template <typename T>
bool assign(const std::optional<T>& read, T& value)
{
    if (read)
        value = *read;
    return read.has_value();
}

// Enumerations are stored by member name.
constexpr std::array kVpnModes{"tun", "proxy"};
constexpr std::array kAppsModes{"off", "only", "bypass"};
constexpr std::array kServerViews{"rows", "tiles", "compact"};
constexpr std::array kLanguages{"ru", "en"};

// The position in the array is the enumerator's value: "bypass" is at index 2 of kAppsModes and
// becomes AppsMode(2). Each array must therefore keep the order of its enumeration, and a new
// enumerator needs a name at the same place. An unknown name leaves the value alone.
template <typename Enum, std::size_t N>
bool decodeName(const Json& stored, const std::array<const char*, N>& names, Enum& value)
{
    const auto found = std::ranges::find_if(names, [&](const char* name) { return stored == name; });
    if (found != names.end())
        value = static_cast<Enum>(found - names.begin());
    return found != names.end();
}

// Expects exactly two numbers in the order `encode` writes them, so [800, 600] read as a size is
// 800 wide and 600 high. The count is checked before either element is touched.
template <typename Pair>
bool decodePair(const Json& stored, Pair& value)
{
    const auto& numbers = json::elements(stored);
    if (numbers.size() != 2 || !numbers[0].is_number() || !numbers[1].is_number())
        return false;
    value = Pair(numbers[0].get<double>(), numbers[1].get<double>());
    return true;
}

// A record's members are listed once, for both directions: `visit` is called with each key and its field.

void deviceMembers(auto& device, auto visit)
{
    // The keys are the stored format: after renaming one, that member is no longer found in files
    // already written. `hwid` is not among them because the list functions handle it themselves,
    // and an entry without it is skipped.
    visit("name", device.name);
    visit("model", device.model);
    visit("platform", device.platform);
    visit("os", device.osVersion);
    visit("seen", device.seenAt);
    visit("client", device.clientName);
    visit("country", device.country);
    visit("vpn", device.viaVpn);
    visit("first", device.firstSeenAt);
}

void accountMembers(auto& account, auto visit)
{
    visit("tariff", account.tariff);
    visit("limit", account.deviceLimit);
    visit("used", account.devicesUsed);
    visit("subId", account.subscriptionId);
    visit("renewTariff", account.renewTariff);
    visit("email", account.emailVerified);
    visit("telegram", account.telegramLinked);
}

// `writerInto` leaves out a field that tests false, so shareOwn and shareOwnAt, which are written
// whenever the usage object is, are handled outside this list.
void usageMembers(auto& values, auto visit)
{
    visit("since", values.usageSince);
    visit("shareBase", values.shareBase);
}

/// Writes an optional member when it is set, and a flag when it is true.
auto writerInto(Json& object)
{
    return [&object](const char* key, const auto& field) {
        if (field)
            object[key] = encode(field);
    };
}

auto readerOf(const Json& object)
{
    // The result of `decode` is dropped on purpose of the format: a member that is absent or of
    // the wrong type keeps its default, and the rest of the record is still read.
    return [&object](const char* key, auto& field) { decode(json::member(object, key), field); };
}

std::string dayText(QDate day)
{
    return day.toString(Qt::ISODate).toStdString();
}

// Text that is no ISO date gives an invalid QDate, so callers check `isValid` before they use the
// day.
QDate readDay(const std::string& text)
{
    return QDate::fromString(QString::fromStdString(text), Qt::ISODate);
}

UsageByServer readUsage(const Json& stored)
{
    UsageByServer usage;
    decode(stored, usage);
    // Whatever the file held, only amounts above zero remain in the map.
    usage.removeIf([](const UsageByServer::iterator& entry) { return entry.value() <= 0; });
    return usage;
}

}  // namespace

// clang-format off
Json encode(bool value) { return value; }
Json encode(int value) { return value; }
Json encode(qint64 value) { return value; }
Json encode(const QString& value) { return value; }
Json encode(Time value) { return epochMilliseconds(value); }
Json encode(QPointF value) { return Json::array({value.x(), value.y()}); }
Json encode(QSizeF value) { return Json::array({value.width(), value.height()}); }
Json encode(const QStringList& value) { return value; }
Json encode(const RuleList& value) { return value; }
// `at` throws for a value that has no name in the array, where plain indexing would read past its
// end.
Json encode(VpnMode value) { return kVpnModes.at(std::size_t(value)); }
Json encode(AppsMode value) { return kAppsModes.at(std::size_t(value)); }
Json encode(ServerView value) { return kServerViews.at(std::size_t(value)); }
Json encode(i18n::Language value) { return kLanguages.at(std::size_t(value)); }

bool decode(const Json& stored, bool& value) { return assign(json::boolean(stored), value); }
bool decode(const Json& stored, qint64& value) { return assign(json::integer(stored), value); }
bool decode(const Json& stored, QString& value) { return assign(json::text(stored), value); }
bool decode(const Json& stored, QPointF& value) { return decodePair(stored, value); }
bool decode(const Json& stored, QSizeF& value) { return decodePair(stored, value); }
bool decode(const Json& stored, QStringList& value) { return assign(json::texts(stored), value); }
bool decode(const Json& stored, VpnMode& value) { return decodeName(stored, kVpnModes, value); }
bool decode(const Json& stored, AppsMode& value) { return decodeName(stored, kAppsModes, value); }
bool decode(const Json& stored, ServerView& value) { return decodeName(stored, kServerViews, value); }
bool decode(const Json& stored, i18n::Language& value) { return decodeName(stored, kLanguages, value); }
// clang-format on

bool decode(const Json& stored, int& value)
{
    const auto number = json::integer(stored);
    // A number too large for an int is refused, not cut down: 3000000000 gives false and the field
    // stays as it was.
    return number && std::in_range<int>(*number) && assign<int>(int(*number), value);
}

bool decode(const Json& stored, Time& value)
{
    const auto milliseconds = json::number(stored);
    // Tested before the cast, because converting a floating-point number that qint64 cannot hold
    // is undefined. Unlike a value of the wrong type, which gives false, a time out of range
    // throws and so ends the whole decoding around it.
    if (milliseconds && std::abs(*milliseconds) > kLatestTime)
        throw FormatError("a time is out of range");
    return milliseconds && assign<Time>(timeFromEpoch(qint64(*milliseconds)), value);
}

Json encode(const QSet<QString>& value)
{
    // A QSet has no fixed order; sorting makes equal sets give equal JSON.
    QStringList sorted = value.values();
    sorted.sort();
    return sorted;
}

bool decode(const Json& stored, QSet<QString>& value)
{
    const auto texts = json::texts(stored);
    return texts && assign<QSet<QString>>(QSet(texts->begin(), texts->end()), value);
}

Json encode(const AppServers& value)
{
    Json object = Json::object();
    // The program is the key, so if the list names one twice, the later server replaces the
    // earlier.
    for (const auto& [program, server] : value)
        object[program.toStdString()] = server;
    return object;
}

bool decode(const Json& stored, AppServers& value)
{
    // Entries are appended and the list is not cleared first, here and in the decoders of rules
    // and devices below, so the caller passes an empty one. A program whose server is not text is
    // skipped.
    for (const auto& [program, entry] : json::members(stored)) {
        if (const auto server = json::text(entry))
            value.emplaceBack(QString::fromStdString(program), *server);
    }
    return stored.is_object();
}

bool decode(const Json& stored, RuleList& value)
{
    std::ranges::copy_if(json::elements(stored), std::back_inserter(value), &Json::is_object);
    return stored.is_array();
}

Json encode(const QList<UserRule>& value)
{
    Json list = Json::array();
    for (const auto& rule : value)
        list.push_back(rule.toJson());
    return list;
}

bool decode(const Json& stored, QList<UserRule>& value)
{
    for (const auto& entry : json::elements(stored)) {
        if (const auto rule = userRuleFromJson(entry))
            value.append(*rule);
    }
    return stored.is_array();
}

Json encode(const QList<DeviceRecord>& value)
{
    Json list = Json::array();
    // `emplace_back` returns a reference to the new element, and the writer fills it in place
    // before the list grows again.
    for (const auto& device : value)
        deviceMembers(device, writerInto(list.emplace_back(Json{{"hwid", device.hwid}})));
    return list;
}

bool decode(const Json& stored, QList<DeviceRecord>& value)
{
    for (const auto& entry : json::elements(stored)) {
        if (const auto hwid = json::text(json::member(entry, "hwid")))
            deviceMembers(value.emplaceBack(DeviceRecord{.hwid = *hwid}), readerOf(entry));
    }
    return stored.is_array();
}

Json encode(const AccountSession& value)
{
    Json object = Json::object();
    accountMembers(value, writerInto(object));
    return object;
}

bool decode(const Json& stored, AccountSession& value)
{
    accountMembers(value, readerOf(stored));
    return stored.is_object();
}

Json encodeUsage(const SettingsValues& values)
{
    // Null when there is neither usage by server nor a shareBase; the days and the shareOwn fields
    // are then not stored either.
    if (values.usageByServer.isEmpty() && !values.shareBase)
        return {};
    Json object{{"servers", encode(values.usageByServer)}};
    // The "days" member comes into being with the first day, so it is absent when there is none.
    for (const auto& [day, usage] : values.usageByDay.asKeyValueRange())
        object["days"][dayText(day)] = encode(usage);
    usageMembers(values, writerInto(object));
    object["shareOwn"] = values.shareOwn;
    object["shareOwnAt"] = values.shareOwnAt;
    return object;
}

void decodeUsage(const Json& stored, SettingsValues& values)
{
    values.usageByServer = readUsage(json::member(stored, "servers"));
    for (const auto& [text, usage] : json::members(json::member(stored, "days"))) {
        // A key that is no date, or a day that is not an object, costs only that day.
        if (const QDate day = readDay(text); day.isValid() && usage.is_object())
            values.usageByDay.insert(day, readUsage(usage));
    }
    decode(json::member(stored, "shareOwn"), values.shareOwn);
    decode(json::member(stored, "shareOwnAt"), values.shareOwnAt);
    usageMembers(values, readerOf(stored));
}

Json encodeTrafficDays(const SettingsValues& values)
{
    // Days are stored only together with their time, and `decodeTrafficDays` likewise accepts
    // neither without the other.
    if (!values.trafficDaysAt)
        return {};
    Json days = Json::object();
    for (const auto& [day, bytes] : values.trafficDays)
        days[dayText(day)] = bytes;
    return {{"at", encode(values.trafficDaysAt)}, {"days", std::move(days)}};
}

void decodeTrafficDays(const Json& stored, SettingsValues& values)
{
    const Json& days = json::member(stored, "days");
    // The time is decoded last in this condition, so a document without a "days" object changes
    // nothing.
    if (!days.is_object() || !decode(json::member(stored, "at"), values.trafficDaysAt))
        return;
    for (const auto& [text, entry] : json::members(days)) {
        const auto bytes = json::integer(entry);
        if (const QDate day = readDay(text); day.isValid() && bytes)
            values.trafficDays.append({day, *bytes});
    }
    // Puts the list in order of day, whatever order the stored members came in.
    std::ranges::sort(values.trafficDays, {}, &TrafficDay::day);
}

}  // namespace kivo::settings_codec
