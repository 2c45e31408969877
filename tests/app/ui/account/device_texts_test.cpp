/*
 * Checks the functions that turn a device record into what the user reads: its kind and icon,
 * system, age, last visit, place in the list and name. They are called directly on records built
 * in tables, with the current time passed in where it matters, so no app or window is needed.
 */
#include "app/core/i18n.h"
#include "app/ui/account/devices/device_texts.h"
#include "tests/fakes/base/fake_clock.h"

#include <gtest/gtest.h>

namespace kivo::ui {
namespace {

using Texts = std::optional<QString>;

// Read in the machine's time zone, because the texts under test speak of local days and hours.
Time localTime(int year, int month, int day, int hour, int minute)
{
    return timeFromEpoch(QDateTime(QDate(year, month, day), QTime(hour, minute)).toMSecsSinceEpoch());
}

TEST(DeviceTexts, KindAndIconComeFromThePlatformUnlessAnyTextNamesATelevision)
{
    // A television is recognised from the platform, the model or the client, and that outranks the
    // platform: Linux with the model Pixel is a computer until its client mentions Apple TV. An
    // iPad counts as a phone but has a tablet icon.
    const struct {
        Texts platform, model, client;
        DeviceKind kind;
        Icon icon;
    } rows[] = {
        {"Android", "Chromecast with Google TV", {}, DeviceKind::tv, Icon::tv},
        {"Android TV", "BRAVIA 4K", {}, DeviceKind::tv, Icon::tv},
        {{}, "Mi Box S", {}, DeviceKind::tv, Icon::tv},
        {"Linux", "Pixel", "Apple TV client", DeviceKind::tv, Icon::tv},
        {"Linux", "Pixel", {}, DeviceKind::computer, Icon::desktopWindows},
        {"Android", "Pixel 8", {}, DeviceKind::phone, Icon::smartphone},
        {"iPadOS", "iPad Air", {}, DeviceKind::phone, Icon::tabletMac},
        {"iOS", "iPhone 15", {}, DeviceKind::phone, Icon::smartphone},
        {"macOS", "MacBook Air", {}, DeviceKind::computer, Icon::laptopMac},
        {"Windows", "DESKTOP-1", {}, DeviceKind::computer, Icon::desktopWindows},
        {"Linux", "ThinkPad", {}, DeviceKind::computer, Icon::desktopWindows},
        {"PlayStation", "PS5", {}, DeviceKind::other, Icon::devicesOther},
        {{}, "Router", "Happ", DeviceKind::other, Icon::devicesOther},
        {"Android", "Stvorka", {}, DeviceKind::phone, Icon::smartphone},  // "tv" inside a word is no television.
    };
    QList<DeviceRecord> list;
    std::vector<DeviceKind> kinds;
    for (const auto& row : rows) {
        const DeviceRecord device{.hwid = "x", .model = row.model, .platform = row.platform, .clientName = row.client};
        EXPECT_EQ(deviceKind(device), row.kind) << row.platform.value_or("-").toStdString();
        EXPECT_EQ(deviceIcon(device), row.icon) << row.platform.value_or("-").toStdString();
        // Each record goes in twice, so 14 rows give 28 results in list order. The ids are all
        // equal, so answers remembered by id would come out wrong.
        list.append({device, device});
        kinds.insert(kinds.end(), {row.kind, row.kind});
    }
    EXPECT_EQ(deviceKinds(list), kinds);  // Devices that share their texts are judged once, and only those.
}

TEST(DeviceTexts, SystemTextNamesThePlatformOnceAndWindowsByItsRelease)
{
    // For Windows, the part before the underscore is the release and the last number the build:
    // 11_10.0.22631 becomes 11 (22631). Without an underscore, or on another platform, the version
    // stays as it is. A version that already names its platform doesn't get it twice, and a blank
    // one counts as missing.
    const struct {
        Texts platform, version;
        QString text;
    } rows[] = {
        {"Windows", "11_10.0.22631", "Windows 11 (22631)"},
        {"Windows", "10.0.19045", "Windows 10.0.19045"},
        {"Linux", "11_10.0.22631", "Linux 11_10.0.22631"},
        {"Android", "Android 14", "Android 14"},
        {"Android", "14", "Android 14"},
        {"iOS", "  ", "iOS"},
        {{}, " 17.5 ", "17.5"},
        {{}, {}, ""},
    };
    for (const auto& row : rows) {
        const DeviceRecord device{.hwid = "x", .platform = row.platform, .osVersion = row.version};
        EXPECT_EQ(osText(device), row.text) << row.version.value_or("-").toStdString();
    }
}

TEST(DeviceTexts, ShortAgeDropsEveryRemainder)
{
    const Time now = FakeClock::kStart;
    // Units are cut, not rounded: 59 days 23 hours stays 59 days, 60 days make 2 months of 30, 364
    // days make 12 months and 800 days 2 years. Under a minute, or for a time in the future, the
    // text is empty.
    const struct {
        Duration age;
        QString text;
    } rows[] = {
        {-5min, ""},         {59s, ""},
        {60s, "1 мин"},      {59min + 59s, "59 мин"},
        {1h, "1 ч"},         {23h + 59min, "23 ч"},
        {24h, "1 дн"},       {59 * 24h + 23h, "59 дн"},
        {60 * 24h, "2 мес"}, {364 * 24h, "12 мес"},
        {365 * 24h, "1 г"},  {800 * 24h, "2 г"},
    };
    for (const auto& [age, text] : rows)
        EXPECT_EQ(shortAge(now - age, now), text) << age.count();
}

TEST(DeviceTexts, LastSeenCountsCalendarDaysAndShowsAnotherYear)
{
    // Ten past midnight, so 23:50 is only 20 minutes ago and yet belongs to yesterday.
    const Time now = localTime(2025, 6, 16, 0, 10);
    const struct {
        Time seen;
        QString text;
    } rows[] = {
        {localTime(2025, 6, 16, 0, 5), "сегодня в 00:05"}, {localTime(2025, 6, 15, 23, 50), "вчера в 23:50"},
        {localTime(2025, 6, 14, 23, 50), "14.06 в 23:50"}, {localTime(2024, 12, 31, 9, 5), "31.12.2024 в 09:05"},
        {localTime(2025, 6, 17, 8, 0), "17.06 в 08:00"},
    };
    for (const auto& [seen, text] : rows)
        EXPECT_EQ(lastSeenText(seen, now), text);
}

TEST(DeviceTexts, ThisComputerComesFirstAndDevicesNeverSeenLast)
{
    const Time now = FakeClock::kStart;
    // The twins share a time and, ignoring case, a name, so the id decides and twin1 comes first
    // although it was added last. Case is ignored among the devices never seen as well, or "Never
    // B" would precede "never a".
    const QList<DeviceRecord> devices{
        {.hwid = "b", .model = "Never B"},
        {.hwid = "old", .model = "Old", .seenAt = now - 40 * 24h},
        {.hwid = "a", .model = "never a"},
        {.hwid = "own", .model = "Own", .seenAt = now - 3 * 24h},
        {.hwid = "twin2", .model = "Twin", .seenAt = now - 1h},
        {.hwid = "recent", .model = "Recent", .seenAt = now - 1min},
        {.hwid = "twin1", .model = "twin", .seenAt = now - 1h},
    };
    QStringList order;
    for (const DeviceRecord& device : sortDevices(devices, QString("own")))
        order.append(device.hwid);
    EXPECT_EQ(order, QStringList({"own", "recent", "twin1", "twin2", "old", "a", "b"}));

    // Forty days unseen is stale, but not for this computer itself. Exactly 30 days isn't stale
    // yet, and a device with no time at all isn't either.
    EXPECT_TRUE(isStaleDevice(devices[1], QString("own"), now));
    EXPECT_FALSE(isStaleDevice(devices[1], QString("old"), now));
    EXPECT_FALSE(isStaleDevice({.hwid = "x", .seenAt = now - 30 * 24h}, QString("own"), now));
    EXPECT_FALSE(isStaleDevice(devices[0], QString("own"), now));
}

// The user's own name wins over the model, and the model over the fallback text.
TEST(DeviceTexts, AnUnnamedDeviceIsShownByItsModelOrAsUnknown)
{
    EXPECT_EQ(deviceDisplayName({.hwid = "x", .name = "Кухня", .model = "BRAVIA"}), "Кухня");
    EXPECT_EQ(deviceDisplayName({.hwid = "x", .model = "BRAVIA"}), "BRAVIA");
    EXPECT_EQ(deviceDisplayName({.hwid = "x"}), "Неизвестное устройство");
}

}  // namespace
}  // namespace kivo::ui
