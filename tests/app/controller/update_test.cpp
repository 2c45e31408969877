/*
 * Joins the fake update world with a fake VPN service to test an update that fails while the
 * tunnel is up: the connection must come back and the kill switch must still be on.
 */
#include "app/controller/app_controller.h"
#include "tests/fakes/engine/fake_vpn_world.h"
#include "tests/fakes/update/update_world.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

TEST(ControllerUpdate, TunnelGivesUpThePipeForAFileUpdateAndReturnsWhenThatFails)
{
    UpdateWorld world;
    FakeVpnWorld vpn(world);
    AppController controller(world.platform, vpn.service);
    world.clock.await(controller.settings.load());
    controller.settings.killSwitch = true;
    vpn.prepare(controller);
    world.clock.await(controller.connection.toggleConnection());
    ASSERT_TRUE(vpn.service.coreRunning);

    // The service refuses to replace the files, so the controller has to reconnect by itself; the
    // 30 s below give it time.
    vpn.service.answer("APPLY", "ERR cannot replace files, error 5");
    world.clock.await(controller.updater.checkForUpdate());
    world.clock.await(controller.updater.downloadUpdate(Updater::Then::install));
    world.clock.advance(30s);
    EXPECT_TRUE(world.log.contains("file update failed: cannot replace files, error 5"));
    EXPECT_EQ(controller.connection.status(), VpnStatus::connected);
    EXPECT_TRUE(vpn.service.killSwitchOn);
}

}  // namespace
}  // namespace kivo
