/*
 * Tells what kind a device is from words in its platform, model and client texts, words its name,
 * system and age for the page, and puts a list in order. `deviceKind` is the base of the rest:
 * `deviceKinds` runs it over a list and `deviceIcon` refines its answer. The caller passes the
 * present moment to the functions that need it, so none of them reads a clock. Between calls only
 * the compiled patterns and one text buffer per thread are kept.
 */
#include "app/ui/account/devices/device_texts.h"

#include "app/core/i18n.h"
#include "app/ui/shared/format.h"

#include <QRegularExpression>

#include <unordered_map>

namespace kivo::ui {
namespace {

bool platformIs(const DeviceRecord& device, std::initializer_list<const char*> names)
{
    // Each name is read as it stands, with no text made for it: a list of thousands is told apart at once.
    return device.platform && std::ranges::any_of(names, [&](const char* name) {
               return device.platform->contains(QLatin1StringView(name), Qt::CaseInsensitive);
           });
}

/// The platform, the model and the client are read as one text, as a television may be named in any of them.
bool isTelevision(const DeviceRecord& device)
{
    // The word boundaries stop "tv" from matching inside a longer word, which is why joined forms
    // such as "androidtv" and "tvos" are listed on their own.
    static const QRegularExpression television(
        R"(\btv\b|androidtv|android tv|tizen|webos|tvos|apple tv|shield|chromecast|mibox|mi box|fire ?stick|fire tv|bravia)",
        QRegularExpression::CaseInsensitiveOption);
    // Whatever the pattern finds holds one of these, in the text folded to one case. A list of thousands is told apart
    // without a new text for each device, and mostly without the pattern.
    static constexpr QLatin1StringView kParts[] = {
        QLatin1StringView("tv"),     QLatin1StringView("tizen"),      QLatin1StringView("webos"),
        QLatin1StringView("shield"), QLatin1StringView("chromecast"), QLatin1StringView("mibox"),
        QLatin1StringView("mi box"), QLatin1StringView("fire"),       QLatin1StringView("bravia")};
    // `resize(0)` empties the text but keeps its memory, so later calls on this thread can fill it
    // without allocating.
    thread_local QString folded;
    folded.resize(0);
    bool first = true;
    for (const std::optional<QString>* text : {&device.platform, &device.model, &device.clientName}) {
        if (*text) {
            if (!first)
                folded += u' ';
            folded += **text;
            first = false;
        }
    }
    for (QChar& letter : folded)
        letter = letter.toCaseFolded();
    // This test is case-sensitive, so the parts are in lower case. A new alternative in the
    // pattern must contain one of the parts, or get a part of its own; otherwise devices named by
    // it are turned away here and the pattern never sees them.
    if (std::ranges::none_of(kParts, [](QLatin1StringView part) { return folded.contains(part); }))
        return false;
    QStringList texts;
    for (const auto& text : {device.platform, device.model, device.clientName}) {
        if (text)
            texts.append(*text);
    }
    return texts.join(' ').contains(television);
}

}  // namespace

DeviceKind deviceKind(const DeviceRecord& device)
{
    // Televisions come first: a platform of "Android TV" also contains "android" and would end as
    // a phone. The later checks look at the platform alone, so a device without one is either `tv`
    // or `other`.
    if (isTelevision(device))
        return DeviceKind::tv;
    if (platformIs(device, {"android", "ios", "iphone", "ipad"}))
        return DeviceKind::phone;
    return platformIs(device, {"windows", "mac", "linux", "darwin"}) ? DeviceKind::computer : DeviceKind::other;
}

std::vector<DeviceKind> deviceKinds(const QList<DeviceRecord>& devices)
{
    // A kind is had from the platform, the model and the program alone, which an account's devices share a few of:
    // each of those is judged once, as judging the texts of 10,000 devices held the window 17 ms.
    struct Texts {
        // These are views into the strings of `devices`, which outlives the map and is not changed
        // meanwhile. A missing text and an empty one are different keys.
        std::optional<QStringView> platform, model, client;
        bool operator==(const Texts&) const = default;
    };
    struct Hash {
        size_t operator()(const Texts& texts) const
        {
            const auto part = [](const std::optional<QStringView>& text) { return text ? qHash(*text) : 1; };
            return qHashMulti(0, part(texts.platform), part(texts.model), part(texts.client));
        }
    };
    const auto view = [](const std::optional<QString>& text) {
        return text ? std::optional<QStringView>(*text) : std::nullopt;
    };
    std::unordered_map<Texts, DeviceKind, Hash> judged;
    std::vector<DeviceKind> kinds;
    kinds.reserve(devices.size());
    for (const DeviceRecord& device : devices) {
        const Texts texts{view(device.platform), view(device.model), view(device.clientName)};
        // Looking up first means that `deviceKind` runs only for a combination of texts not met
        // before.
        auto found = judged.find(texts);
        if (found == judged.end())
            found = judged.emplace(texts, deviceKind(device)).first;
        kinds.push_back(found->second);
    }
    return kinds;
}

Icon deviceIcon(const DeviceRecord& device)
{
    // Two kinds are split further by platform: an iPad gets the tablet icon though its kind is
    // `phone`, and Linux shares the desktop icon with Windows.
    switch (deviceKind(device)) {
    case DeviceKind::phone:
        return platformIs(device, {"ipad"}) ? Icon::tabletMac : Icon::smartphone;
    case DeviceKind::computer:
        return platformIs(device, {"mac", "darwin"}) ? Icon::laptopMac : Icon::desktopWindows;
    case DeviceKind::tv:
        return Icon::tv;
    case DeviceKind::other:
        break;
    }
    return Icon::devicesOther;
}

QString deviceDisplayName(const DeviceRecord& device)
{
    return device.name.value_or(device.model.value_or(i18n::tr("Неизвестное устройство")));
}

QString osText(const DeviceRecord& device)
{
    // Takes the release and the build out of a version such as "11_10.0.22631": captures 11 and
    // 22631, shown as "Windows 11 (22631)".
    static const QRegularExpression windowsBuild(R"(^(\d+)_\d+\.\d+\.(\d+))");
    const QString version = device.osVersion.value_or(QString()).trimmed();
    // With one of the two unknown, the other stands alone; a blank version counts as unknown.
    if (!device.platform || version.isEmpty())
        return device.platform.value_or(version);
    if (const auto match = windowsBuild.match(version); match.hasMatch() && platformIs(device, {"windows"}))
        return QString("%1 %2 (%3)").arg(*device.platform, match.captured(1), match.captured(2));
    // A version that already names its platform is not prefixed again: "Android 14" stays as it
    // is, while "14" becomes "Android 14".
    return version.startsWith(*device.platform, Qt::CaseInsensitive) ? version : *device.platform + ' ' + version;
}

QString lastSeenText(Time time, Time now)
{
    const QString clock = localDateTime(time).toString(u"HH:mm");
    // Counts calendar days, not spans of 24 hours: a device seen at 23:50 is "yesterday" at 00:10.
    // A time on a later date than `now` gives a negative count and is written with its date.
    const qint64 days = localDate(time).daysTo(localDate(now));
    if (days == 0 || days == 1)
        return i18n::trArgs(days == 0 ? "сегодня в {time}" : "вчера в {time}", {{"time", clock}});
    const bool thisYear = localDate(time).year() == localDate(now).year();
    return i18n::trArgs("{date} в {time}",
                        {{"date", thisYear ? formatDayMonth(time) : formatDate(time)}, {"time", clock}});
}

QString shortAge(Time time, Time now)
{
    struct Unit {
        Duration from;
        Duration length;
        const char* text;
    };
    // The longest unit must come first, as the first one reached is used. Months start at 60 days:
    // 59 days stay "59 дн", and 75 days give 75 / 30 = "2 мес", the remainder dropped.
    static constexpr Unit kUnits[] = {{365 * 24h, 365 * 24h, "{n} г"},
                                      {60 * 24h, 30 * 24h, "{n} мес"},
                                      {24h, 24h, "{n} дн"},
                                      {1h, 1h, "{n} ч"},
                                      {1min, 1min, "{n} мин"}};
    for (const auto& [from, length, text] : kUnits) {
        if (now - time >= from)
            return i18n::trArgs(text, {{"n", (now - time) / length}});
    }
    return {};
}

QList<DeviceRecord> sortDevices(QList<DeviceRecord> devices, const std::optional<QString>& thisHwid)
{
    // Each key is made once, not at every comparison; a name in lower case, a new text, only where a time is shared.
    struct Key {
        // The order of the fields is the order of comparison. `false` sorts before `true`, which
        // puts this computer first, and the negated time puts the latest first. A device never
        // seen counts as seen at the default `Time`. The index makes every key distinct.
        bool other;
        qint64 since;
        qsizetype index;
        auto operator<=>(const Key&) const = default;
    };
    std::vector<Key> keys;
    keys.reserve(devices.size());
    for (qsizetype index = 0; index < devices.size(); ++index) {
        const DeviceRecord& device = std::as_const(devices)[index];
        keys.push_back({device.hwid != thisHwid, -epochMilliseconds(device.seenAt.value_or(Time())), index});
    }
    std::ranges::sort(keys);
    using Tie = std::tuple<QString, QStringView, qsizetype>;
    std::vector<Tie> ties;
    for (auto run = keys.begin(); run != keys.end();) {
        // A run is a stretch of keys equal in all but the index. Only the indexes are rewritten
        // inside it, so the order between runs stands. For indexes 2 and 5 named "beta" and
        // "Alpha", the ties sort as alpha, beta and the run becomes 5, 2. Equal names are settled
        // by `hwid`.
        const auto end = std::find_if(
            run, keys.end(), [&](const Key& key) { return key.other != run->other || key.since != run->since; });
        if (end - run > 1) {
            ties.clear();
            for (auto key = run; key != end; ++key) {
                const DeviceRecord& device = std::as_const(devices)[key->index];
                ties.emplace_back(deviceDisplayName(device).toLower(), device.hwid, key->index);
            }
            std::ranges::sort(ties);
            for (auto key = run; key != end; ++key)
                key->index = std::get<2>(ties[size_t(key - run)]);
        }
        run = end;
    }
    QList<DeviceRecord> sorted;
    sorted.reserve(devices.size());
    for (const Key& key : keys)
        sorted.append(std::as_const(devices)[key.index]);
    return sorted;
}

bool isStaleDevice(const DeviceRecord& device, const std::optional<QString>& thisHwid, Time now)
{
    // Exactly 30 days is not stale yet, and a device with no known time is never stale.
    return device.hwid != thisHwid && device.seenAt && now - *device.seenAt > 30 * 24h;
}

}  // namespace kivo::ui
