#include "app/ui/kit/kit.h"
#include "tests/fakes/controller/test_app.h"
#include "tests/fakes/ui/kit/ui_driver.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

// The example of docs/ui.md, word for word, so that the guide shows what compiles.
class GraphSetting : public ui::Box {
public:
    GraphSetting(Context context, SpeedSampler& speed)
    {
        auto* toggle = ui::compactSwitch(false, [&speed](bool on) { speed.setShowGraph(on); });
        add(ui::rowsCard({new ui::SettingsRow({.icon = ui::Icon::showChart,
                                               .title = "График скорости"_tr,
                                               .trailing = ui::named(toggle, "show graph")})}));
        ui::keepFresh(this, [=] { toggle->setValue(context.settings.showGraph); }).onChanged(context.state);
    }
};

struct ScreenExample : testing::Test, TestApp {
    UiDriver ui;  // After the models, so that its widgets go first.
};

TEST_F(ScreenExample, TheGuidesScreenTurnsTheGraphOnAndFollowsTheSetting)
{
    ui.show(new GraphSetting(app.context, app.speed));
    ui.click("show graph");
    EXPECT_TRUE(app.settings.showGraph && ui.shows("График скорости"));

    app.settings.set(&Settings::showGraph, false);
    ui.settle();
    EXPECT_FALSE(ui.find<ui::Switch>("show graph")->value());
}

}  // namespace
}  // namespace kivo
