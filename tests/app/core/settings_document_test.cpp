/*
 * Checks the path from stored JSON to SettingsValues and back, and the export and import of
 * preferences built on it. Reading is lenient: a bad value costs its own key or entry, and old
 * forms are turned into current ones. Import is stricter, as a value of the wrong kind refuses the
 * whole file. One document with every key set serves most tests as the starting point, so a new
 * key belongs there too.
 */
#include "app/core/settings_document.h"
#include "app/core/settings_export.h"
#include "tests/fakes/base/captured_log.h"
#include "tests/fakes/core/test_context.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

class SettingsDocument : public testing::Test {
protected:
    // Drops the list of problems, so a test that cares about them has to call readSettingsDocument
    // itself.
    static SettingsValues read(const char* text) { return readSettingsDocument(Json::parse(text)).values; }

    FakeClock clock;
};

/// Every key, away from its default, in the order of writing.
const Json kEverything = Json::parse(R"({
    "subscriptionUrl": "kivo-grant:abc", "cabinetRefresh": "token", "homeWidgets": ["days", "usage"],
    "grantFingerprint": "ff", "grantUnknown": true, "logSentAt": 1, "resumeAt": 2, "logCode": "x",
    "devicesCache": [{"hwid": "a", "name": "n", "model": "m", "platform": "p", "os": "o", "seen": 3, "client": "c",
                      "country": "DE", "vpn": true, "first": 4}, {"hwid": "b"}],
    "devicesKnown": ["a", "b"], "devicesNew": true,
    "usage": {"servers": {"Berlin": 9}, "days": {"2025-06-15": {"Berlin": 4}}, "since": 5, "shareBase": 0,
              "shareOwn": 6, "shareOwnAt": 7},
    "trafficDays": {"at": 8, "days": {"2025-06-14": 0, "2025-06-15": 10}},
    "accountCache": {"tariff": "Pro", "limit": 5, "used": 0, "subId": 77, "renewTariff": true, "email": false,
                     "telegram": true},
    "selectedAuto": "Fast", "serverFallbacks": {"a:1": "b:2"}, "subRules": [{"outboundTag": "direct", "ip": ["::1"]}],
    "serverTemplates": "t", "selectedId": "a:1", "serversCache": "s", "deviceKey": "k", "mode": "proxy", "vpnOn": true,
    "killSwitch": true, "lanShare": true, "lanPort": 1024, "lanBlocked": ["192.168.1.7"], "serverView": "tiles",
    "lang": "ru", "expiryNotified": "1:2", "manualOrder": {"g": ["b:2", "a:1"]}, "manualMoved": {"g": ["a:1"]},
    "winPos": [-1.5, 2.0], "showGraph": true, "leftBlocks": ["all", "speed"], "rightBlocks": ["graph", "hidden"],
    "graphMinutes": 60, "trafficMs": 2000, "betaUpdates": true,
    "userRules": [{"ip": true, "value": "10.0.0.0/8", "action": "proxy", "server": "a:1"}],
    "excludedApps": ["z.exe", "a.exe"], "appServers": {"z.exe": "direct", "a.exe": "a:1"}, "appsMode": "only",
    "hidden": ["b:2"], "linkReminderHidden": 1800000000000, "collapsedGroups": ["g"], "win": [420.0, 700.0]})");

TEST_F(SettingsDocument, EveryKeySurvivesReadingAndWriting)
{
    const auto reading = readSettingsDocument(kEverything);

    EXPECT_EQ(reading.problems, QStringList());
    // Comparing the dumped text rather than the objects also pins the order in which the keys are
    // written.
    EXPECT_EQ(settingsDocument(reading.values).dump(), kEverything.dump());
    EXPECT_EQ(reading.values.account->refreshToken, "token");
}

TEST_F(SettingsDocument, WrongValueCostsOnlyItsOwnKey)
{
    for (const auto& [key, value] : json::members(kEverything)) {
        if (key == "subscriptionUrl" || key == "cabinetRefresh" || key.ends_with("Blocks"))
            continue;  // Other keys depend on these.
        // A number far beyond any integer type, a list with a number in it and an object holding a
        // list: between them they are wrong for every kind of value tried here.
        for (const Json& wrong : {Json(1e300), Json::array({1}), Json{{"x", Json::array({1})}}}) {
            Json damaged = kEverything;
            damaged[key] = wrong;
            Json expected = kEverything;
            Json written = settingsDocument(readSettingsDocument(damaged).values);
            // The damaged key is taken out of both sides, because it may come back as a default or
            // not at all; what matters is that its neighbours are untouched.
            expected.erase(key);
            written.erase(key);
            EXPECT_EQ(written, expected) << key << " = " << wrong;
        }
    }
}

TEST_F(SettingsDocument, OldAndOddDocumentsAreRewrittenInTheCurrentForm)
{
    // Each pair is a stored document and what its rewritten form adds to the defaults. An old key
    // counts only where the new one is absent: autoConnect sets vpnOn by itself, but loses to a
    // stored vpnOn of false. The port 4294975186 is 2^32 + 7890, so it would pass as 7890 if it
    // were narrowed to 32 bits before the range check.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"autoConnect": true, "compact": true})", R"({"vpnOn": true, "serverView": "compact"})"},
        {R"({"autoConnect": true, "vpnOn": false, "compact": true, "serverView": "rows"})", "{}"},
        {R"({"selectedId": "user@host:443"})", R"({"selectedId": "host:443"})"},
        {R"({"lanPort": 1023, "graphMinutes": 10, "trafficMs": 100, "lang": "de", "winPos": [1]})", "{}"},
        {R"({"lanPort": 4294975186, "linkReminderHidden": 5, "grantUnknown": true})", "{}"},
        {R"({"devicesCache": [], "devicesNew": true, "accountCache": {}})", "{}"},
        {R"({"homeWidgets": ["usage", "clock"]})", R"({"homeWidgets": ["usage"]})"},
        {R"({"lanBlocked": ["printer", "192.168.1.7", "", "10.0.0.0/8", "fe80::1%12", "fe80::1", "01.2.3.4"]})",
         R"({"lanBlocked": ["192.168.1.7", "fe80::1"]})"},
        {R"({"excludedApps": ["a.exe"]})", R"({"excludedApps": ["a.exe"], "appsMode": "bypass"})"},
        {R"({"graphFirst": true})", R"({"leftBlocks": ["graph", "speed"], "rightBlocks": ["all", "hidden"]})"},
        {R"({"leftBlocks": ["hidden", 1, "graph", "x", "all", "graph"]})",
         R"({"leftBlocks": ["all", "graph", "hidden", "speed"], "rightBlocks": []})"},
        {R"({"excludedSites": ["https://www.A.ru/x", 5], "proxySites": ["geoip:ru"]})",
         R"({"userRules": [{"value": "a.ru", "action": "direct"}, {"ip": true, "value": "geoip:ru", "action": "proxy"}]})"},
        {R"({"usage": {"servers": {"a": 0, "b": 1.5, "c": 2}, "days": {"soon": {"c": 2}}}})",
         R"({"usage": {"servers": {"c": 2}, "shareOwn": 0, "shareOwnAt": 0}})"},
    };
    for (const auto& [stored, changes] : cases) {
        // These five keys are written even at their defaults; others appear only when they differ,
        // which is why a rejected value leaves "{}" as its change.
        auto expected = nlohmann::json::parse(
            R"({"mode": "tun", "vpnOn": false, "showGraph": false, "betaUpdates": false, "appsMode": "off"})");
        expected.update(nlohmann::json::parse(changes));
        // The plain json type sorts its keys, so this comparison ignores the order of writing that
        // the round trip above checks.
        EXPECT_EQ(nlohmann::json(settingsDocument(read(stored))), expected) << stored;
    }
}

TEST_F(SettingsDocument, EachPreferenceTravelsInItsOwnSectionOfAnExport)
{
    const QStringList sections = {"split", "interface", "other"};
    // Walks every preference, so a new key has to appear in the section it declares and in neither
    // of the other two.
    for (const auto& [key, section] : preferenceKeys()) {
        for (const QString& name : sections)
            EXPECT_EQ(exportSectionKeys(name).contains(key), name == section) << qPrintable(key + " in " + name);
    }
}

TEST_F(SettingsDocument, ExportHoldsOnlyTheChosenSectionAndComesBackTheSame)
{
    const auto values = readSettingsDocument(kEverything).values;
    const QStringList all{"split", "interface", "other"};

    // The kill switch is set as well but belongs to another section, so it must not show up. The
    // exact text also pins the indentation and that Cyrillic is written as it is, not escaped.
    EXPECT_EQ(buildSettingsExport(read(R"({"excludedApps": ["я.exe"], "killSwitch": true})"), {kSplitSection}), R"({
  "kivovpn-settings": 1,
  "sections": {
    "split": {
      "excludedApps": [
        "я.exe"
      ],
      "appsMode": "bypass"
    }
  }
})");
    const QByteArray file = buildSettingsExport(values, all);
    SettingsValues other;
    // The import gives back only the Preferences part, so only that base of the values is
    // assigned; the rest of them keeps its defaults.
    static_cast<Preferences&>(other) = importedPreferences(other, *json::parse(file), all).value();
    // Exporting the imported values again and comparing bytes covers every preference without
    // naming one.
    EXPECT_EQ(buildSettingsExport(other, all), file);
}

TEST_F(SettingsDocument, AnExportLargerThanTheImportReadsLeavesOutItsLastRules)
{
    const CapturedLog log;
    SettingsValues values;
    values.excludedApps = {"a.exe"};
    // Rules are numbered so that a missing or reordered one shows up when the kept ones are
    // compared with the start of the list.
    for (int n = 0; n < 15'000; ++n)  // Some 1.3 MiB.
        values.userRules.append({.value = QString("site-%1.test").arg(n), .action = RuleAction::direct});

    const QByteArray file = buildSettingsExport(values, {kSplitSection});
    EXPECT_LE(file.size(), kLargestSettingsExport);
    // The lower bound matters as much as the upper: dropping far more rules than needed would also
    // give a file that fits.
    EXPECT_GT(file.size(), kLargestSettingsExport - 1000);
    SettingsValues other;
    const auto imported = importedPreferences(other, json::parse(file).value(), {kSplitSection}).value();
    EXPECT_EQ(imported.excludedApps, values.excludedApps);
    const qsizetype kept = imported.userRules.size();
    EXPECT_LT(kept, values.userRules.size());
    // What is kept is an unbroken run from the start, so the rules that go are the last ones and
    // the order of the others stays.
    EXPECT_EQ(imported.userRules, values.userRules.first(kept));
    // The count in the log has to match what really went missing, which is worked out here from
    // the imported file.
    EXPECT_TRUE(
        log.contains(QString("settings: %1 entries left out of the export, as the import reads 1024 KiB at most")
                         .arg(values.userRules.size() - kept)));
}

TEST_F(SettingsDocument, ImportReplacesWholeSectionsAndCleansProgramNames)
{
    const auto current = readSettingsDocument(kEverything).values;
    // The file mixes section names: "servers" and "connection" are not among the three that an
    // export writes, yet their keys must still find the section they belong to now. It also holds
    // killSwitch under "split", where it does not belong.
    const Json file = Json::parse(R"({"kivovpn-settings": 1, "sections": {
        "servers": {"lang": "ru", "graphMinutes": 1}, "interface": {"lang": "en"}, "connection": {"mode": "tun"},
        "split": {"excludedApps": ["C:\\Apps\\App.EXE; notepad, \"chrome.exe\"", "app.exe", "bad/", "a*b"],
                  "appServers": {"C:/x/Game": "direct", "?": "a:1", "n.exe": 5}, "killSwitch": false}}})");

    const auto imported = importedPreferences(current, file, {"split", "interface"}).value();

    // "servers" is reported as "interface" and "connection" as "other", so four names in the file
    // give three sections.
    EXPECT_EQ(exportSections(file), QStringList({"interface", "other", "split"}));
    // One entry may hold several programs, split at semicolons and commas. Folders and quotes are
    // removed and a missing ".exe" is added, so "notepad" becomes "notepad.exe". "app.exe" repeats
    // App.EXE in another case, "bad/" has no name left and "a*b" cannot be a file name.
    EXPECT_EQ(imported.excludedApps, QStringList({"App.EXE", "notepad.exe", "chrome.exe"}));
    EXPECT_EQ(imported.appServers, AppServers({{"Game.exe", "direct"}}));
    // The current settings hold one user rule and the file none: a chosen section is replaced as a
    // whole, not merged.
    EXPECT_TRUE(imported.userRules.isEmpty());
    // Both "servers" and "interface" give a language, and the section under its current name wins.
    EXPECT_EQ(imported.language, i18n::Language::en);
    EXPECT_EQ(imported.graphMinutes, 1);
    // "other" was not asked for, so the file's tun mode is ignored and the current value stays.
    EXPECT_EQ(imported.mode, VpnMode::proxy);
    // A key in a section that is not its own is ignored, even though that section is being
    // imported.
    EXPECT_TRUE(imported.killSwitch);
}

TEST_F(SettingsDocument, ImportRefusesWhatIsNoSettingsFile)
{
    // In turn: no object at all, an unknown format number, the number as a string, a section that
    // is a list, and a list of programs that holds a number.
    for (const char* file : {R"([])", R"({"kivovpn-settings": 2, "sections": {"split": {}}})",
                             R"({"kivovpn-settings": "1", "sections": {"split": {}}})",
                             R"({"kivovpn-settings": 1, "sections": {"split": [], "other": {}}})",
                             R"({"kivovpn-settings": 1, "sections": {"split": {"excludedApps": [1]}}})"})
        EXPECT_FALSE(importedPreferences({}, Json::parse(file), {kSplitSection})) << file;

    const CapturedLog log;
    // Each has a known key with the wrong kind of value, and one is enough to refuse the import.
    // Reading the settings file would only drop that key. The fourth uses the old key proxySites,
    // which is checked just as strictly.
    for (const char* section : {R"("split": {"userRules": "ads.test"})", R"("split": {"excludedApps": "a.exe"})",
                                R"("split": {"appServers": ["a.exe"]})", R"("split": {"proxySites": "a.test"})",
                                R"("other": {"killSwitch": "true"})", R"("interface": {"rightBlocks": "speed"})"}) {
        const auto file = Json::parse(R"({"kivovpn-settings": 1, "sections": {)" + std::string(section) + "}}");
        EXPECT_FALSE(importedPreferences({}, file, {"split", "interface", "other"})) << section;
    }
    EXPECT_TRUE(log.contains("settings: import refused: userRules: wrong kind of value"));
}

TEST_F(SettingsDocument, ImportLeavesOutOnlyTheRulesAndDevicesThatCouldNotBeStored)
{
    const CapturedLog log;
    // Here the kinds are right and single entries are bad: an address in a rule that is not marked
    // as one, the range of IPv4-mapped addresses, and a device that is no address. Such entries
    // are dropped and logged while the rest of the import goes on.
    const Json file = Json::parse(R"({"kivovpn-settings": 1, "sections": {
        "split": {"userRules": [{"value": "a.test", "action": "block"}, {"value": "203.0.113.5", "action": "block"},
                                {"ip": true, "value": "::ffff:0:0/96", "action": "direct"}],
                  "excludedApps": ["a.exe"]},
        "other": {"lanBlocked": ["printer", "192.168.1.7"], "killSwitch": true}}})");

    const auto imported = importedPreferences({}, file, {"split", "other"}).value();

    EXPECT_EQ(imported.userRules, QList<UserRule>({{.value = "a.test", .action = RuleAction::block}}));
    EXPECT_EQ(imported.excludedApps, QStringList{"a.exe"});
    EXPECT_EQ(imported.lanBlocked, QStringList{"192.168.1.7"});
    EXPECT_TRUE(imported.killSwitch);
    EXPECT_EQ(log.count("settings: user rule dropped: "), 2);
    EXPECT_TRUE(log.contains(R"(settings: blocked LAN device dropped: "printer")"));
}

}  // namespace
}  // namespace kivo
