/*
 * Runs the whole settings life cycle over fake files: start() builds a fresh AppCore on the same
 * disk, so what one run saved is what the next one reads. Secrets are encrypted for the fake
 * system user, and a copy with the suffix .bak stands in when the main file is damaged. Saving is
 * asynchronous, so a test has to settle the clock or await the save before it looks at the files.
 */
#include "tests/fakes/core/test_context.h"

#include <QDir>

#include <gtest/gtest.h>

namespace kivo {
namespace {

const QString kLink = "https://sub.test/secret-path";

class SettingsFile : public testing::Test, public FakePlatform {
protected:
    /// A new run of the app over the same files.
    Settings& start()
    {
        clock.advance(1s);
        // emplace destroys the previous AppCore first, so a reference from an earlier start() must
        // not be used after this.
        clock.await(run.emplace(platform).settings.load());
        // Loading may itself start a save, for example to encrypt a plain secret; this lets it
        // finish before the test reads the files.
        clock.settle();
        return run->settings;
    }

    QStringList files() const { return QFileInfo(file).dir().entryList(QDir::Files); }

    const QString file = Folders(system).data + "/settings.json";
    std::optional<AppCore> run;
};

TEST_F(SettingsFile, IsReadAndOpenedAsideFromTheWindow)
{
    start().set(&Settings::subscriptionUrl, "https://sub.example/token");
    clock.settle();
    AppCore next(platform);
    auto reading = next.settings.load();
    // Not ready straight after the call shows that load() does not read and decrypt in the
    // caller's thread of control.
    EXPECT_FALSE(reading.isReady());
    clock.await(std::move(reading));
    EXPECT_EQ(next.settings.subscriptionUrl, "https://sub.example/token");
}

TEST_F(SettingsFile, PlainSecretIsRewrittenProtectedAndReadBack)
{
    writeFile(file, json::encode({{"subscriptionUrl", kLink}}));

    start();

    EXPECT_FALSE(readFile(file).contains("secret-path"));
    // The copy has to be rewritten too, or the plain secret would live on in it.
    EXPECT_EQ(readFile(file + ".bak"), readFile(file));
    EXPECT_FALSE(log.contains("secret-path"));
    EXPECT_EQ(start().subscriptionUrl, kLink);
}

TEST_F(SettingsFile, DamagedFileFallsBackToItsCopyButADeletedOneDoesNot)
{
    start().set(&Settings::killSwitch, true);
    clock.settle();

    // An empty file, one cut off in the middle, valid JSON that is no object, and a byte that is
    // not valid UTF-8.
    for (const char* damage : {"", "{\"mode\":", "[]", "{\"a\":\"\xff\"}"}) {
        writeFile(file, damage);
        EXPECT_TRUE(start().killSwitch) << damage;
    }
    // A missing file means a deliberate reset, so the copy must not bring the old values back.
    deleteQuietly(file);
    EXPECT_FALSE(start().killSwitch);
}

TEST_F(SettingsFile, DamagedFileWithoutAUsableCopyIsKeptAsideBeforeAnythingOverwritesIt)
{
    writeFile(file, R"({"killSwitch":true,)");
    // The copy parses but is no object, so neither file can be used and the run starts from
    // defaults.
    writeFile(file + ".bak", "[]");
    start().set(&Settings::lanShare, true);
    clock.settle();

    EXPECT_EQ(readFile(file + ".damaged"), R"({"killSwitch":true,)");
    EXPECT_TRUE(log.contains("settings: the damaged file is kept as settings.json.damaged"));
    EXPECT_TRUE(start().lanShare);

    // A second damaged file replaces the one kept aside, so these do not pile up over time.
    writeFile(file, "newer");
    writeFile(file + ".bak", "");
    start();
    EXPECT_EQ(readFile(file + ".damaged"), "newer");
    EXPECT_EQ(files().filter(".damaged").size(), 1);
}

TEST_F(SettingsFile, WrongValueIsLoggedByNameAndTheRestIsRead)
{
    // Two values of the wrong kind cost their whole key, and so does the list in place of usage;
    // in the two lists of entries only the bad entries go.
    writeFile(
        file,
        R"({"selectedAuto":5,"killSwitch":true,"lanShare":"true","usage":[5],"userRules":[{"value":"http://203.0.113.5/","action":"block"},
                        {"value":"a.test","action":"block"}],"lanBlocked":["printer","192.168.1.7"]})");

    const Settings& settings = start();
    EXPECT_TRUE(settings.killSwitch);
    EXPECT_EQ(settings.userRules, QList<UserRule>({{.value = "a.test", .action = RuleAction::block}}));
    EXPECT_EQ(settings.lanBlocked, QStringList{"192.168.1.7"});
    EXPECT_TRUE(log.contains(R"(settings: blocked LAN device dropped: "printer")"));
    EXPECT_TRUE(log.contains("settings: unreadable value, using defaults: selectedAuto"));
    EXPECT_TRUE(log.contains("settings: unreadable value, using defaults: lanShare: wrong kind of value"));
    EXPECT_TRUE(log.contains("settings: unreadable value, using defaults: usage: wrong kind of value"));
    EXPECT_TRUE(log.contains(R"(settings: user rule dropped: {"value":"http://203.0.113.5/","action":"block"})"));
}

TEST_F(SettingsFile, ManyBadEntriesTakeAFewShortLinesOfTheLog)
{
    // This makes 1001 bad rules and 1000 bad devices. Ten of each are logged, followed by one line
    // with the remainder: 991 and 990. That gives eleven lines each.
    Json rules = Json::array({{{"value", std::string(100'000, 'a') + ".test"}, {"action", "nowhere"}}});
    Json devices = Json::array();
    for (int n = 0; n < 1000; ++n) {
        rules.push_back({{"value", "http://203.0.113.5/" + std::to_string(n)}, {"action", "block"}});
        devices.push_back("printer " + std::to_string(n));
    }
    writeFile(file, json::encode({{"userRules", rules}, {"lanBlocked", devices}}));

    start();
    EXPECT_EQ(log.count("settings: user rule dropped: "), 11);
    EXPECT_EQ(log.count("settings: blocked LAN device dropped: "), 11);
    EXPECT_TRUE(log.contains("settings: user rule dropped: and 991 more"));
    EXPECT_TRUE(log.contains("settings: blocked LAN device dropped: and 990 more"));
    // The first rule alone has a value of 100,000 letters, so each logged entry has to be cut
    // short as well as counted.
    EXPECT_LT(std::ranges::max(log.lines, {}, &QString::size).size(), 400);

    logLine("vpn: " + QString(100'000, u'x'));
    EXPECT_LT(log.lines.last().size(), 5000);
}

TEST_F(SettingsFile, MoreSparesThanAnObjectHoldsAreLeftOutAndTheRestIsReadBack)
{
    Settings& settings = start();
    settings.subscriptionUrl = kLink;
    settings.killSwitch = true;
    // The loop runs up to and including the limit, which makes 20,001 entries. Zero-padded numbers
    // keep the names in order as text, so the one left out is the last, s20000.
    for (int n = 0; n <= json::kMaxMembers; ++n)
        settings.serverFallbacks.insert(QString("s%1:443").arg(n, 5, 10, QChar(u'0')), "spare:443");
    clock.await(settings.saveSettings());
    EXPECT_TRUE(
        log.contains("settings: 1 entries left out, as the file holds 20000 in an object and 128 levels at most"));

    const Settings& next = start();
    // Writing the surplus entry would make a file that the reader itself refuses as damaged.
    EXPECT_FALSE(log.contains("damaged"));
    EXPECT_EQ(next.subscriptionUrl, kLink);
    EXPECT_TRUE(next.killSwitch);
    EXPECT_EQ(next.serverFallbacks.size(), json::kMaxMembers);
    EXPECT_FALSE(next.serverFallbacks.contains("s20000:443"));
}

TEST_F(SettingsFile, NothingIsWrittenBeforeTheFileHasBeenRead)
{
    writeFile(file, R"({"killSwitch":true})");

    // This run has not loaded anything, so a save here would replace the stored values with
    // defaults.
    clock.await(run.emplace(platform).settings.saveSettings());

    EXPECT_TRUE(start().killSwitch);
}

TEST_F(SettingsFile, AnotherUsersSecretIsKeptUntilItIsReplacedOrForgotten)
{
    start().set(&Settings::subscriptionUrl, kLink);
    run->settings.set(&Settings::cabinetRefresh, "token");
    run->settings.set(&Settings::deviceKey, "key");
    clock.settle();

    // Another user cannot decrypt what the first one stored; the encrypted text has to survive
    // this run's save unread.
    system.user = "bob";
    EXPECT_FALSE(start().subscriptionUrl);
    run->settings.set(&Settings::deviceKey, "bob's key");
    clock.settle();
    system.user = "alice";
    EXPECT_EQ(start().subscriptionUrl, kLink);
    // Only the secret that the second user replaced is lost to the first; the link, which nobody
    // replaced, came back.
    EXPECT_FALSE(run->settings.deviceKey);

    // After this the save no longer carries over the encrypted text that the current user cannot
    // read.
    run->settings.forgetUndecryptable();
    clock.await(run->settings.saveSettings());
    EXPECT_FALSE(readFile(file).contains("deviceKeyEnc"));
}

TEST_F(SettingsFile, FailureAtAnyStepLeavesTheOldOrTheNewDocument)
{
    // One failed write is survived and a second is not; two failed replacements are survived and a
    // third is not. The last case fails while encrypting, before the document can be written.
    const struct {
        int failingWrites, failingReplaces;
        bool dpapiFails, saved;
    } cases[] = {{1, 0, false, true},  {2, 0, false, false}, {0, 2, false, true},
                 {0, 3, false, false}, {1, 3, false, false}, {0, 0, true, false}};

    for (const auto& failure : cases) {
        writeFile(file, R"({"lanPort":2000})");
        auto& settings = start();
        settings.lanPort = 3000;
        settings.deviceKey = "key";
        disk.failingWrites = failure.failingWrites;
        disk.failingReplaces = failure.failingReplaces;
        system.user = failure.dpapiFails ? "" : "alice";

        clock.await(settings.saveSettings());

        // The message is read before the next start(), which replaces the run and its state.
        EXPECT_EQ(run->state.statusMessage().has_value(), !failure.saved);
        EXPECT_EQ(start().lanPort, failure.saved ? 3000 : 2000);
        // Whether the save worked or not, no temporary file may stay behind.
        EXPECT_EQ(files().filter(".tmp"), QStringList());
    }
}

TEST_F(SettingsFile, SlowSaveIsNotOvertakenByALaterOne)
{
    auto& settings = start();
    // The first save is held up by two failed replacements, so the second setting arrives while it
    // is still under way. If both wrote independently, the older value could land last.
    disk.failingReplaces = 2;

    settings.set(&Settings::lanPort, 2000);
    settings.set(&Settings::lanPort, 3000);

    EXPECT_EQ(start().lanPort, 3000);
    EXPECT_EQ(log.count("settings: saving"), 1);
}

TEST_F(SettingsFile, OnlyStaleTemporaryFilesAreDeleted)
{
    // The ages lie on both sides of the limit: 70 s is stale, 50 s may still belong to a save in
    // progress. The copy is as old as the stale file and must stay, so age alone does not decide.
    for (const auto& [suffix, age] : {std::pair{".7.0.tmp", 70s}, {".7.1.tmp", 50s}, {".bak", 70s}}) {
        writeFile(file + suffix, "{}");
        QFile leftover(file + suffix);
        // Qt sets a file's time only through an open file.
        ASSERT_TRUE(leftover.open(QIODevice::Append));
        leftover.setFileTime(localDateTime(now() - age), QFile::FileModificationTime);
    }

    start();

    EXPECT_EQ(files(), QStringList({"settings.json.7.1.tmp", "settings.json.bak"}));
}

TEST_F(SettingsFile, LanguageFollowsTheSystemUntilItIsChosen)
{
    // A system language that is neither Russian nor English gives the English texts.
    system.locale = "de-DE";
    start();
    EXPECT_EQ(i18n::trCtx("Свернуть", "текст"), "Less");
    EXPECT_EQ(i18n::trArgs("Подключено {n} из {limit}", {{"n", 2}, {"limit", 5}}), "2 of 5 connected");

    run->settings.setLanguage(i18n::Language::ru);
    // The system is still German here, so Russian after a restart can only come from the saved
    // choice.
    start();
    EXPECT_EQ(i18n::localizeDecimal("12.5"), "12,5");
}

}  // namespace
}  // namespace kivo
