#include "app/engine/core_start_error.h"
#include "app/engine/service_link.h"
#include "tests/fakes/base/captured_log.h"
#include "tests/fakes/base/fake_clock.h"
#include "tests/fakes/base/printers.h"
#include "tests/fakes/platform/fake_service.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

struct ServiceLinkTest : testing::Test {
    std::shared_ptr<ServiceLink> connect() { return clock.await(ServiceLink::connectService(service)); }

    FakeClock clock;
    CapturedLog log;
    FakeService service;
};

TEST_F(ServiceLinkTest, WrongOrMissingGreetingGivesNoLinkAndFreesThePipe)
{
    service.answer("PING", "OK something-else 3");
    service.staySilent("PING");
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(connect());
        EXPECT_FALSE(service.connected());
    }
    service.answer("PING", "OK kivovpn-service 99");
    EXPECT_TRUE(connect());
}

TEST_F(ServiceLinkTest, RunsATunnelAndReleasesIt)
{
    const auto link = connect();
    clock.await(link->setKillSwitch(true));
    service.postpone("START", 30s);
    clock.await(link->startConfig("{\"é\":1}"));
    EXPECT_EQ(service.config, "{\"é\":1}");
    EXPECT_TRUE(clock.await(link->isRunning()));

    service.log = QStringList{"one", "", "two"};
    clock.await(pullServiceLog(link));
    clock.await(pullServiceLog(link));
    EXPECT_EQ(log.lines, QStringList({"xray: one", "xray: two"}));

    clock.await(releaseService(link));
    EXPECT_FALSE(clock.await(link->isRunning()));
    EXPECT_EQ(service.commands().join(','), "PING,KILLSWITCH ON,START 8,STATUS,LOG,LOG,STOP,KILLSWITCH OFF,STATUS");
}

TEST_F(ServiceLinkTest, RefusalsBecomeErrorsAndLeaveTheLinkOpen)
{
    const auto link = connect();
    service.answer("KILLSWITCH", "ERR cannot add filters, error 2");
    service.answer("LANPORT", "ERR unknown command");
    service.answer("LANPORT", "ERR bad port");
    service.answer("LANPORT", "OK\r");
    service.answer("START", "ERR xray exited with code 1: Failed to setup adapter");

    EXPECT_EQ(clock.awaitError(link->setKillSwitch(true)), "cannot add filters, error 2");
    EXPECT_EQ(clock.awaitError(link->setLanPort(8080)), "служба KivoVPN старой версии");
    EXPECT_EQ(clock.awaitError(link->setLanPort(80)), "bad port");
    EXPECT_EQ(clock.awaitError(link->setLanPort(0)), "no error");
    EXPECT_THROW(clock.await(link->startConfig("{}")), CoreStartError);
    EXPECT_TRUE(link->isOpen());
}

TEST_F(ServiceLinkTest, SilenceClosesTheLinkAndFailsWhatIsQueued)
{
    const auto link = connect();
    service.staySilent("STATUS");
    auto silent = link->isRunning();
    auto queued = link->stop();

    EXPECT_EQ(clock.awaitError(std::move(silent)), "Служба KivoVPN не отвечает");
    EXPECT_EQ(clock.awaitError(std::move(queued)), "Нет связи со службой KivoVPN");
    EXPECT_EQ(service.commands(), QStringList({"PING", "STATUS"}));
    EXPECT_FALSE(service.connected());

    clock.await(pullServiceLog(link));
    clock.await(releaseService(link));
    EXPECT_EQ(log.lines, QStringList{"vpn: cannot release the service: Нет связи со службой KivoVPN"});
}

TEST_F(ServiceLinkTest, CommandOutlivesTheLinksLastOwner)
{
    auto command = connect()->setLanPort(8080);
    clock.await(std::move(command));
    EXPECT_EQ(service.lanPort, 8080);
    EXPECT_FALSE(service.connected());
}

TEST(CoreStartError, PicksTheReasonFromTheCoresOutput)
{
    const QString exited = "xray exited with code 23: ";
    const std::pair<QString, QString> rows[] = {
        {exited + "Failed to start: old | Failed to start:  bad port\r\n | bye", "bad port"},
        {exited + "banner | 2025/01/02 03:04:05.678 [Error] no route | ", "no route"},
        {exited + "Failed to start: main: failed to load config files: [stdin:] > infra/conf: failed to build "
                  "outbound config with tag proxy > infra/conf: VLESS users: invalid \"flow\": xtls-rprx-direct",
         R"(VLESS users: invalid "flow": xtls-rprx-direct)"},
        {exited, exited.trimmed()},
        {"cannot write config", "cannot write config"},
        {QString(201, 'x'), QString(200, 'x') + "…"},
    };
    for (const auto& [text, reason] : rows)
        EXPECT_EQ(toStartError(text).text(), "Не удалось запустить ядро VPN: " + reason);

    const QString late = "xray did not start in 20 seconds: ";
    EXPECT_EQ(toStartError(late).text(), "Ядро не запустилось за 20 секунд");
    EXPECT_FALSE(toStartError(late).adapterFailure());
    EXPECT_TRUE(toStartError(late + "Timed out waiting for device query").adapterFailure());
}

}  // namespace
}  // namespace kivo
