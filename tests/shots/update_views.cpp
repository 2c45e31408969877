/*
 * Leads one updater from an offer through a failed download to a finished one and its install. The
 * banner and the section share that updater on one page, so each picture shows both in the same
 * state.
 */
#include "app/ui/shared/update/update_banner.h"
#include "app/ui/shared/update/updates_section.h"
#include "tests/fakes/update/update_world.h"
#include "tests/shots/shoot.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

TEST(Shots, UpdateViews)
{
    constexpr int kHeight = 380;
    UpdateWorld world;
    UiDriver ui;
    ui.show(ui::column(16, {new ui::UpdateBanner(world.context, world.updater),
                            ui::padded({16, 0, 16, 0}, new ui::UpdatesSection(world.context, world.updater))}));
    world.check();
    shoot(ui, "update-offer", kHeight);

    // The 10 s delay outlasts the 1.8 s that shoot() advances, so the download is still running in
    // its pictures; the minute after them lets it fail.
    world.own[UpdateWorld::pathOf("9.1")] = {.status = 503, .delay = 10s};
    world.own[UpdateWorld::kInstaller] = world.mirror[UpdateWorld::kInstaller] = {.status = 503};
    world.host.whitelist = true;
    ui.click("update offer");
    shoot(ui, "update-downloading", kHeight);
    ui.advance(1min);
    shoot(ui, "update-failed", kHeight);

    world.publish("9.1");
    ui.click("update retry");
    shoot(ui, "update-ready", kHeight);
    ui.click("update install");
    shoot(ui, "update-installing", kHeight);
}

}  // namespace
}  // namespace kivo
