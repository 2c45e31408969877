/*
 * Checks device cards alone and in a long list: their wording in English, and that the page keeps
 * only the cards near the view while remembering which one is open. The list test fills the fake
 * cabinet before opening the page, then scrolls and looks up widgets by names built from the
 * device ids.
 */
#include "app/core/i18n.h"
#include "app/ui/account/devices/device_card.h"
#include "app/ui/account/devices/devices_page.h"
#include "app/ui/kit/kit.h"
#include "tests/fakes/controller/test_app.h"
#include "tests/fakes/ui/kit/ui_driver.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

struct DeviceCardFacts : testing::Test, TestApp {
    UiDriver ui;

    /// Signed in with so many phones, "d000" to the last, named and sorted in that order, on the devices page.
    void openDevicesPage(int phones)
    {
        ui.window();
        startSubscribed();
        cabinet.signIn(app.settings);
        // Padding to three digits makes text order equal number order: d002 sorts before d010.
        for (int index = 0; index < phones; ++index)
            cabinet.addDevice(QString("d%1").arg(index, 3, 10, QChar('0')),
                              QString("Phone %1").arg(index, 3, 10, QChar('0')));
        spawn(ui::askYesNo(app, false));
        ui.advance(1s);
    }
};

TEST_F(DeviceCardFacts, TheDayADeviceWasAddedIsNotCalledConnectedInEnglish)
{
    DevicesFlow flow(app.devices);
    const DeviceRecord device{.hwid = "phone", .model = "Pixel 8", .firstSeenAt = now() - 90 * 24h};
    auto* card = new ui::DeviceCard(flow, device, {});
    // The detail texts are wanted here, so the card is expanded before it is shown.
    card->setDevice(device, {.expanded = true}, now());
    ui.show(card);
    EXPECT_TRUE(ui.shows("Подключено"));

    i18n::setUiLanguage(i18n::Language::en);
    ui.settle();
    EXPECT_TRUE(ui.shows("Added"));
    EXPECT_FALSE(ui.shows("Connected"));
    // The same Russian word has two English forms, so the card's wording must not replace the
    // general translation.
    EXPECT_EQ(i18n::tr("Подключено"), "Connected");  // As the tray says it.
    i18n::setUiLanguage(i18n::Language::ru);
}

TEST_F(DeviceCardFacts, OfALongListOnlyTheCardsNearTheViewExistAndTheOpenOneStaysOpen)
{
    openDevicesPage(300);
    // Counts only cards that aren't hidden within the window.
    const auto cardsMade = [this] {
        const auto widgets = ui.window().findChildren<QWidget*>();
        return std::ranges::count_if(widgets, [this](const QWidget* widget) {
            return dynamic_cast<const ui::DeviceCard*>(widget) && widget->isVisibleTo(&ui.window());
        });
    };
    EXPECT_LT(cardsMade(), 60);

    ui.click("device d000");
    ui.settle();
    // A card makes its details and its name's field when they are first wanted.
    EXPECT_EQ(ui.window().findChildren<QWidget*>(QRegularExpression("^open d")).size(), 1);
    // Opening the details alone doesn't create the field for the name.
    EXPECT_FALSE(ui.has("device name"));
    auto* area = ui::ScrollArea::around(ui.find("device d000"));
    area->scrollTo(area->maxOffset());
    ui.advance(1s);
    // At the far end the last card exists, while one from the middle of the list doesn't.
    EXPECT_TRUE(ui.has("device d299") && !ui.has("device d150"));
    EXPECT_LT(cardsMade(), 60);

    area->scrollTo(0);
    ui.advance(1s);
    // The open state has to survive the trip to the end of the list and back.
    EXPECT_TRUE(dynamic_cast<ui::Reveal*>(ui.find("open d000")->parentWidget())->isOpen());
    EXPECT_FALSE(ui.has("device d299"));
}

}  // namespace
}  // namespace kivo
