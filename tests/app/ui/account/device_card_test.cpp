#include "app/core/i18n.h"
#include "app/ui/account/devices/device_card.h"
#include "tests/fakes/controller/test_app.h"
#include "tests/fakes/ui/kit/ui_driver.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

struct DeviceCardFacts : testing::Test, TestApp {
    UiDriver ui;
};

TEST_F(DeviceCardFacts, TheDayADeviceWasAddedIsNotCalledConnectedInEnglish)
{
    DevicesFlow flow(app.devices);
    const DeviceRecord device{.hwid = "phone", .model = "Pixel 8", .firstSeenAt = now() - 90 * 24h};
    auto* card = new ui::DeviceCard(flow, device, {});
    card->setDevice(device, {.expanded = true}, now());
    ui.show(card);
    EXPECT_TRUE(ui.shows("Подключено"));

    i18n::setUiLanguage(i18n::Language::en);
    ui.settle();
    EXPECT_TRUE(ui.shows("Added"));
    EXPECT_FALSE(ui.shows("Connected"));
    EXPECT_EQ(i18n::tr("Подключено"), "Connected");  // As the tray says it.
    i18n::setUiLanguage(i18n::Language::ru);
}

}  // namespace
}  // namespace kivo
