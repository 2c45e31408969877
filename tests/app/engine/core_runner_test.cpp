/*
 * Checks how the core is started, stopped and recovered, both as a process of the app and through
 * the service. Fake programs and queued service answers produce the failures, and the tests
 * compare the error text and then look for leftovers: processes, pid files and the system proxy.
 * Adapter names and resolved addresses are remembered from one start to the next, so the order of
 * starts within a test matters.
 */
#include "tests/fakes/corecfg/panel.h"
#include "tests/fakes/engine/test_engine.h"

#include <QDir>

#include <gtest/gtest.h>

namespace kivo {
namespace {

struct CoreRunnerTest : testing::Test, TestEngine {
    QString start(bool tun) { return start(tun, server(0)); }
    QString start(bool tun, const ServerEntry& entry)
    {
        // Yields the error's text, or "no error" when the start succeeds.
        return clock.awaitError(coreRunner.startWithAdapter({entry, {.tun = tun}}));
    }

    // Throws unless a core with an adapter is running, so call it only after a successful tunnel
    // start.
    QString adapter() const { return coreRunner.running().value().adapterName.value(); }
    QStringList pidFiles() const { return QDir(folders.data).entryList({"*.pid"}); }
};

TEST_F(CoreRunnerTest, ACoreThatDoesNotStartLeavesNothingAndSaysWhy)
{
    const std::pair<FakeProcesses::Program, QString> cases[] = {
        {[](FakeProcesses::Run& run) {
             // The message arrives in two pieces on the error stream with normal output in
             // between. The streams must be joined separately to find "Failed to start: bad key",
             // of which only the reason is kept.
             run.print("Failed to st", Process::Stream::error);
             run.print("banner\r\n");
             run.print("art: bad key\r\ngoodbye", Process::Stream::error);
             run.exit(23);
         },
         "Не удалось запустить ядро VPN: bad key"},
        {[](FakeProcesses::Run&) {}, "Ядро не запустилось за 20 секунд"},
    };
    for (const auto& [program, error] : cases) {
        processes.install("xray", program);
        EXPECT_EQ(start(false), error);
        EXPECT_TRUE(processes.running("xray").isEmpty() && pidFiles().isEmpty() && systemProxy().isEmpty());
    }
    QFile::remove(folders.core() + "/xray.exe");
    EXPECT_TRUE(start(true).startsWith("Не найдено ядро: "));
}

TEST_F(CoreRunnerTest, AServerWhoseLinkTheCoreRefusesFailsAtOnceWithoutACore)
{
    ServerEntry refused = server(0);
    refused.params.insert("type", "h2");
    const Time before = now();
    const qsizetype cores = processes.runs("xray").size();
    EXPECT_EQ(start(true, refused),
              R"(Не удалось запустить ядро VPN: streamSettings.network: "h2" is not a value that the core knows)");
    // No simulated time has passed, so the refusal came from checking the configuration and not
    // from waiting for a core.
    EXPECT_EQ(now(), before);
    EXPECT_EQ(processes.runs("xray").size(), cores);
    EXPECT_TRUE(service.commands().filter("START").isEmpty());

    // With a server template the outbound comes from the template, so the bad parameter in the
    // link no longer matters.
    EXPECT_EQ(clock.awaitError(coreRunner.startWithAdapter(
                  {refused, {.serverTemplate = panelTemplate({outboundTo(refused.address, "proxy")})}})),
              "no error");
}

TEST_F(CoreRunnerTest, AdapterNamesTakeTurnsAndAFailedOneIsTriedAgainUnderTheOther)
{
    for (const char* name : {"KivoVPN", "KivoVPN 2", "KivoVPN"}) {
        start(true);
        EXPECT_EQ(adapter(), name);
        clock.advance(10s);
    }
    clock.await(coreRunner.stopCore());
    clock.advance(180s);

    // One refusal is hidden from the caller, because the same start tries again under the other
    // name.
    service.answer("START", "ERR xray exited with code 1: Failed to setup adapter");
    EXPECT_EQ(start(true), "no error");
    EXPECT_EQ(adapter(), "KivoVPN 2");

    // Two refusals use up both names, and only then does the error surface.
    for (int times = 0; times < 2; ++times)
        service.answer("START", "ERR Timed out waiting for device query");
    EXPECT_TRUE(start(true).startsWith("Windows не смогла создать сетевой адаптер"));
}

TEST_F(CoreRunnerTest, TunStartFallsBackOnTheLastKnownAddress)
{
    ServerEntry named = server(0);
    named.address = "vpn.example";
    EXPECT_EQ(start(true, named), "Не удалось узнать адрес сервера vpn.example");
    network.dns = {{"vpn.example", {"203.0.113.9"}}};
    start(true, named);
    network.dns.clear();
    EXPECT_EQ(start(true, named), "no error");
    EXPECT_EQ(outboundAddressKey(document()["outbounds"][0]), "203.0.113.9:443");
}

TEST_F(CoreRunnerTest, StopGoesOnAfterAFailedRestoreAndReportsIt)
{
    start(false);
    registry.unwritable = {"ProxyEnable"};
    EXPECT_TRUE(clock.awaitError(coreRunner.stopCore()).startsWith("Не удалось изменить системный прокси: "));
    EXPECT_FALSE(coreRuns());

    registry.unwritable.clear();
    // The core is gone already, yet a second stop must still restore the proxy that the first
    // could not.
    clock.await(coreRunner.stopCore());
    EXPECT_EQ(systemProxy(), "");
}

TEST_F(CoreRunnerTest, RecoveryKillsOnlyCoresOfThePreviousRun)
{
    processes.install("taskkill", "");
    processes.install("tasklist", [](FakeProcesses::Run& run) {
        // Process 11 is still a core, while number 12 now belongs to another program and must be
        // spared.
        run.print(run.command.arguments.contains("PID eq 12") ? R"("notepad.exe","12")" : R"("Xray.exe","11")");
        run.exit(0);
    });
    writeFile(folders.data + "/xray.pid", "11\r\n");
    writeFile(folders.data + "/xray-fetch-12.pid", "12");
    // The content is more than a number; passed on to taskkill, it would name a second target.
    writeFile(folders.data + "/xray-fetch-13.pid", "13 /IM explorer.exe");
    const QByteArray helper = json::encode(buildCoreConfig(server(0), {.httpPort = 1}));
    spawn(coreRunner.runHelperCore(helper, [] { return delay(1min); }));

    clock.await(coreRunner.recoverAfterPreviousRun());
    ASSERT_EQ(processes.runs("taskkill").size(), 1);
    EXPECT_EQ(processes.runs("taskkill")[0]->command.arguments, (QStringList{"/PID", "11", "/F"}));
    // The file left over is that of the helper core started above, which belongs to this run.
    EXPECT_EQ(pidFiles().size(), 1);
    // The core is stopped before the block is lifted.
    EXPECT_EQ(service.commands(), (QStringList{"PING", "STOP", "KILLSWITCH OFF"}));

    coreRunner.killBypassCores();
    EXPECT_TRUE(pidFiles().isEmpty() && processes.running("xray").isEmpty());
    // Lets the one-minute job of the killed helper run out before the fixture is destroyed.
    clock.advance(1min);
}

TEST_F(CoreRunnerTest, AHelperCoreEndsWithItsJobWhateverTheOutcome)
{
    const auto failingJob = []() -> Task<> {
        co_await delay(1s);
        throw Error("the job failed");
    };
    // The word "started" on the error stream lets the job begin, so only the first case reaches
    // the job's own error.
    const std::pair<FakeProcesses::Program, QString> cases[] = {
        {[](FakeProcesses::Run& run) { run.print("started\n", Process::Stream::error); }, "the job failed"},
        {[](FakeProcesses::Run& run) { run.exit(7); }, "Ядро завершилось с кодом 7"},
        {[](FakeProcesses::Run&) {}, "Ядро не запустилось вовремя"},
    };
    for (const auto& [program, error] : cases) {
        processes.install("xray", program);
        EXPECT_EQ(clock.awaitError(coreRunner.runHelperCore("{}", failingJob)), error);
        EXPECT_TRUE(processes.running("xray").isEmpty() && pidFiles().isEmpty());
    }
}

TEST_F(CoreRunnerTest, VerboseFlagRunsTheSelfTests)
{
    writeFile(folders.data + "/verbose.flag", {});
    // Only this name resolves, so the https test passes while three of the DNS tests fail.
    network.dns = {{"foreign1.test", {"198.51.100.7"}}};
    start(true);
    clock.advance(1min);
    EXPECT_TRUE(log.contains("selftest: https foreign1.test -> 204"));
    EXPECT_EQ(log.lines.filter("selftest: dns").filter("failed").size(), 3);
}

}  // namespace
}  // namespace kivo
