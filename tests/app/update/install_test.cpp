/*
 * Takes an update that has been found through download and install, and checks what reaches the
 * service, the processes, the stored settings and the temp folder. FileUpdate covers the way in
 * which the service swaps the changed files; InstallerUpdate takes the service away, so that the
 * full installer is started through PowerShell. The tests whose names end in Fault build a new
 * world for each row of a table, so one fault cannot colour the next. Nothing waits in real time:
 * a test changes the served replies or the fake host, then moves the clock.
 */
#include "tests/fakes/update/update_world.h"

#include <QDirIterator>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kivo {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The check has already run when a test body starts, so replies changed there touch only later
// requests. A test that alters what the check itself reads has to call check() again, as two rows
// of InstallerFault do.
struct Found : UpdateWorld {
    Found() { check(); }

    // Gives bare file names from every depth of the temp folder. Folders are not listed, so a
    // folder standing where the installer should be still counts as nothing left. The order is the
    // iterator's, which is why the tests compare a size, a single name or emptiness.
    QStringList workFiles() const
    {
        QStringList names;
        for (QDirIterator files(folders.temp, QDir::Files, QDirIterator::Subdirectories); files.hasNext();)
            names.append(baseName(files.next()));
        return names;
    }
    // kInstaller is both the request path on the servers and the tail of this file path, so it
    // brings its own slash.
    QString installerFile() const { return folders.temp + "/KivoVPNUpdate" + kInstaller; }
    // Both sources get the same reply, so a fault set here cannot be hidden by falling back to the
    // other one.
    void serveInstaller(const Reply& reply) { own[kInstaller] = mirror[kInstaller] = reply; }
};

struct FileUpdate : testing::Test, Found {};

struct InstallerUpdate : testing::Test, Found {
    // This runs after the constructor of Found, so the check still saw the host's default; only
    // the download and the install see a host without the service.
    InstallerUpdate() { host.hasService = false; }
};

// The download must leave the VPN alone; it goes down only for the install. The mark in resumeAt
// is what the stored settings keep across the restart.
TEST_F(FileUpdate, SendsOnlyTheChangedFilesWithTheVpnOffAndRestarts)
{
    download();
    EXPECT_TRUE(updater.readyToInstall());
    EXPECT_EQ(workFiles().size(), 2);
    EXPECT_EQ(host.vpn, VpnStatus::connected);

    // Emptied here so that the check near the end proves that installing needs no further request.
    network.requests.clear();
    install();
    const QByteArray list = own["/list.txt"].body;
    // UPDATE carries the byte count of the list, and FILE ends with the byte count of its payload:
    // 7 is the length of "new app". There is no command for number 1, so only two files travel.
    EXPECT_THAT(service.commands(), ElementsAre("PING", QString("UPDATE %1 ").arg(list.size()) + QString(128, u'a'),
                                                "FILE 0 7", "FILE 2 3", "APPLY"));
    // Index 0 is the PING, so the list goes with request 1 and the first file with request 2.
    EXPECT_EQ(service.requests[1].payload, list);
    EXPECT_EQ(service.requests[2].payload, "new app");
    EXPECT_EQ(host.vpn, VpnStatus::disconnected);
    EXPECT_EQ(storedSettings().resumeAt, now());
    EXPECT_THAT(processes.runs("kivovpn").value(0)->command.arguments, ElementsAre("--after-update"));
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(network.requests.isEmpty());
    EXPECT_THAT(workFiles(), IsEmpty());
}

TEST_F(FileUpdate, WaitsForTheAdapterToGoAndForAReplacedServiceToReturn)
{
    files.emplaceBack("kivovpn-service.exe", "new service");
    publish("9.1");
    // This must follow publish(), which would write the list anew. The added empty line must not
    // make the list unacceptable, since APPLY is still expected below.
    own["/list.txt"].body.replace("\nversion 9.1\n", "\nversion 9.1\n\n");
    // The adapter stays for the whole test, so it is the time limit that ends the wait: nothing is
    // sent at 19 s, and everything up to APPLY has gone out at 20 s.
    network.adapters.append(NetworkInterface{"KivoVPN 2"});
    // Spawned rather than awaited, so that the test can stop the clock in the middle of the
    // install.
    spawn(updater.downloadUpdate(Updater::Then::install));
    clock.advance(19s);
    EXPECT_THAT(service.commands(), IsEmpty());
    clock.advance(1s);
    EXPECT_EQ(service.commands().last(), "APPLY");

    // While the service is missing the app must stay, even for 10 s; once it is back, 2 s are
    // enough for the app to quit.
    service.installed = false;
    clock.advance(10s);
    EXPECT_EQ(quits, 0);
    service.installed = true;
    clock.advance(2s);
    EXPECT_EQ(quits, 1);
}

TEST_F(FileUpdate, RefusalByTheServiceBringsTheVpnBackAndTurnsToTheInstaller)
{
    download();
    service.answer("APPLY", "ERR a file is missing from the update");
    // The delay holds the installer's download open, so that the state between the refusal and the
    // installer can be looked at after 1 s.
    mirror[kInstaller].delay = 5s;
    spawn(updater.downloadUpdate(Updater::Then::install));
    clock.advance(1s);
    EXPECT_TRUE(log.contains("update: file update failed: a file is missing from the update"));
    EXPECT_EQ(updater.stage(), UpdateStage::downloading);
    EXPECT_EQ(host.vpn, VpnStatus::connected);
    EXPECT_FALSE(storedSettings().resumeAt);
    EXPECT_FALSE(service.connected());

    // 6 s have now passed, more than the delay of 5 s, so the installer has arrived and been
    // started. The single APPLY shows that the service was not asked a second time.
    clock.advance(5s);
    EXPECT_EQ(processes.runs("powershell").size(), 1);
    EXPECT_EQ(service.commands().count("APPLY"), 1);
    EXPECT_EQ(quits, 0);
}

// Each row spoils one reply of the own server after the check has passed. The download must then
// still end ready to install, with the installer as the only work file, so files already fetched
// have to be removed.
TEST(FileUpdateFault, LeavesOnlyTheInstaller)
{
    // A row holds the path, the reply put there and the text expected in the log. The rows are
    // wrong content, a reply cut short, a list that names 9.0 where 9.1 was found, and a
    // description without a file list.
    const std::tuple<QString, UpdateWorld::Reply, QString> faults[] = {
        {UpdateWorld::pathOf("9.1"), {"6.6"}, "file update failed: checksum mismatch"},
        {UpdateWorld::pathOf("9.1"), UpdateWorld::half("9.1"), "file update failed"},
        {"/list.txt", {"kivovpn-update 1\nversion 9.0\n"}, "file update failed: bad file list"},
        {"/windows.json", {"{}"}, "the own server has no file list for 9.1"},
    };
    for (const auto& [path, reply, logged] : faults) {
        Found world;
        world.own[path] = reply;
        world.download();
        EXPECT_TRUE(world.log.contains(logged)) << logged.toStdString();
        EXPECT_TRUE(world.updater.readyToInstall());
        EXPECT_THAT(world.workFiles(), ElementsAre("KivoVPN-Setup-9.1.exe"));
    }
}

TEST_F(InstallerUpdate, StartsWithItsPathOutsideTheScriptAndTakesTheMarkBackWhenNothingHappens)
{
    // An installer left from an earlier version must go when the new one is downloaded.
    writeFile(folders.temp + "/KivoVPNUpdate/KivoVPN-Setup-9.0.exe", "older");
    download();
    EXPECT_THAT(workFiles(), ElementsAre("KivoVPN-Setup-9.1.exe"));
    install();
    ASSERT_EQ(processes.runs("powershell").size(), 1);
    const Command& command = processes.runs("powershell").first()->command;
    // The path travels in the environment, so no character in it can be read as part of the
    // script; the arguments must not contain even a piece of the file name.
    EXPECT_EQ(command.environment.value("KIVO_INSTALLER"), installerFile());
    EXPECT_FALSE(command.arguments.join(u' ').contains("Setup"));
    EXPECT_TRUE(storedSettings().resumeAt);
    EXPECT_EQ(updater.stage(), UpdateStage::installing);

    // Nothing ends the app within two minutes, so the install counts as not begun: the resume mark
    // goes, but the downloaded installer stays usable.
    clock.advance(2min);
    EXPECT_EQ(updater.stage(), UpdateStage::idle);
    EXPECT_TRUE(updater.readyToInstall());
    EXPECT_FALSE(storedSettings().resumeAt);
}

TEST(InstallerFault, GivesItsTextAndLeavesNothingBehind)
{
    using Spoil = void (*)(Found&);
    // The lambdas capture nothing, so they convert to the plain function pointer. A row that
    // changes the description checks again, because the first check has read the old one. The row
    // that writes "swapped" downloads first, which shows that the file is verified again at
    // install time and not only on arrival.
    const std::pair<Spoil, const char*> faults[] = {
        {[](Found& w) { w.mirror.remove(w.kInstaller), w.own[w.kInstaller] = {"other"}; }, "повреждён"},
        {[](Found& w) { w.download(), writeFile(w.installerFile(), "swapped"); }, "повреждён"},
        {[](Found& w) { w.mirror["/windows.json"].body.replace("\"9.1\"", "\"9.2\""), w.check(); }, "повреждён"},
        {[](Found& w) { w.mirror["/windows.json"].body.replace("installerSig", "no"), w.check(); }, "повреждён"},
        {[](Found& w) { w.processes.uninstall("powershell"); }, "установщик не открылся"},
        {[](Found& w) { makeFolder(w.installerFile()); }, "Не удалось сохранить"},
        {[](Found& w) { w.serveInstaller({.status = 410}); }, "нет на сервере"},
        {[](Found& w) { w.serveInstaller(w.half(w.kInstallerBytes)); }, "нет связи"},
        {[](Found& w) { w.serveInstaller({.status = 503}), w.host.whitelist = true; }, "белым спискам"},
    };
    for (const auto& [spoil, text] : faults) {
        Found world;
        // Done by hand here, since a plain TEST has no InstallerUpdate fixture; it must precede
        // spoil, because some rows download at once.
        world.host.hasService = false;
        spoil(world);
        world.install();
        EXPECT_THAT(world.updater.notice().toStdString(), testing::HasSubstr(text));
        EXPECT_TRUE(world.updater.failed());
        EXPECT_EQ(world.updater.stage(), UpdateStage::idle);
        EXPECT_FALSE(world.storedSettings().resumeAt);
        EXPECT_TRUE(world.processes.runs("powershell").isEmpty());
        EXPECT_THAT(world.workFiles(), IsEmpty());
    }
}

TEST_F(InstallerUpdate, SignatureThatCannotBeCheckedIsRefusedWithItsReason)
{
    // Set after the fixture's check, so the failure meets the installer's signature. The user sees
    // the same notice as for a damaged file, while the system's reason goes only to the log.
    system.ecdsaFailure = "BCryptImportKeyPair gave status 0xc000000d";
    install();
    EXPECT_THAT(updater.notice().toStdString(), testing::HasSubstr("повреждён"));
    EXPECT_TRUE(log.contains("update: installer signature check failed: BCryptImportKeyPair gave status 0xc000000d"));
    EXPECT_TRUE(processes.runs("powershell").isEmpty());
}

TEST_F(InstallerUpdate, ComesThroughAServerWhenBothAddressesFail)
{
    host.corePort = 1080;
    // Direct connections are refused from now on. The dial to port 1080 has to stay open as well,
    // because that is how the local proxy itself is reached.
    network.reach = [](const FakeNetwork::Dial& dial) {
        using Reach = FakeNetwork::Reach;
        return Reach{dial.proxyPort || dial.port == 1080 ? Reach::open : Reach::refused};
    };
    download();
    EXPECT_TRUE(updater.readyToInstall());
    // One line for each direct address that failed before the proxy was used.
    EXPECT_EQ(log.count("update: no download by"), 2);
}

TEST_F(InstallerUpdate, GoneVersionIsReplacedByItsSuccessorOrDroppedQuietly)
{
    // Only the installer of 9.1 is gone; 9.2 is published afterwards, so the download has to look
    // again to learn of it.
    serveInstaller({.status = 404});
    publish("9.2");
    download();
    EXPECT_TRUE(updater.readyToInstall());
    EXPECT_THAT(workFiles(), ElementsAre("KivoVPN-Setup-9.2.exe"));

    // Without the file, install() must download again, and then finds that the newest published
    // version is the one already running. That is no error, so the notice stays empty.
    deleteQuietly(folders.temp + "/KivoVPNUpdate/KivoVPN-Setup-9.2.exe");
    own.clear();
    mirror.clear();
    publish(Updater::currentVersion());
    install();
    EXPECT_FALSE(updater.found());
    EXPECT_EQ(updater.notice(), "");
}

TEST_F(InstallerUpdate, DeadlineEndsACrawlingDownloadAndTriesNoOtherSource)
{
    // A byte comes every 20 s, so each piece keeps the connection alive, yet the 200 pieces would
    // need 4000 s, well beyond the 1800 s allowed.
    Reply crawl{.delay = 20s, .rawPieces = QByteArrayList(200, "x")};
    crawl.rawPieces.prepend("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
    mirror[kInstaller] = crawl;
    int notifications = 0;
    QObject::connect(&updater, &Updater::changed, [&] { ++notifications; });

    const Stopwatch watch;
    download();
    // Lets the closing work that is already due run before the open sockets are counted.
    clock.settle();
    EXPECT_EQ(watch.elapsed(), 30min);
    EXPECT_TRUE(log.contains("update: install failed: the update took too long"));
    // The mirror was the last host asked, so the deadline ends the whole update and not just one
    // source.
    EXPECT_EQ(network.requests.last().host, "mirror.test");
    EXPECT_EQ(network.openSockets(), 0);
    EXPECT_FALSE(updater.progress());
    // In 1800 s there are 90 pieces at most, the first being the header, so up to 89 of 1000 bytes
    // arrive: 8 whole percent.
    EXPECT_EQ(notifications, 1 + 8 + 1) << "the start, each whole percent, the end";
}

}  // namespace
}  // namespace kivo
