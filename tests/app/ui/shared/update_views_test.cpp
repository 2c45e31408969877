/*
 * Follows an update through the banner and the settings section as a user would: check, offer,
 * download, retry, install. Both views watch the same updater, so what one starts shows up in the
 * other. The fake sites decide the outcome, and a delay on a file holds a step long enough to look
 * at its text.
 */
#include "app/ui/shared/update/update_banner.h"
#include "app/ui/shared/update/updates_section.h"
#include "tests/fakes/ui/kit/ui_driver.h"
#include "tests/fakes/update/update_world.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

struct UpdateViews : testing::Test, UpdateWorld {
    QString status() { return ui.texts(ui.find("check update")).last(); }
    // Links are opened by running rundll32 with the address as the last argument. At least one
    // such run must exist before the call.
    QString openedLink() const { return processes.runs("rundll32").last()->command.arguments.last(); }

    UiDriver ui;
};

TEST_F(UpdateViews, BannerLeadsFromTheOfferToTheInstallation)
{
    auto* banner = new ui::UpdateBanner(context, updater);
    ui.show(ui::column(0, {banner}));
    EXPECT_FALSE(banner->isVisible());

    check();
    ui.settle();
    // With this file held back for a second the download stands still at 70%, where its text can
    // be read.
    own[pathOf("9.1")].delay = 1s;
    ui.click("update offer");
    EXPECT_EQ(ui.texts(banner), QStringList({"Загрузка обновления 9.1", "70%"}));
    ui.advance(1s);
    // A finished download only waits; the app quits once the user asks to install.
    EXPECT_EQ(quits, 0);

    ui.click("update install");
    EXPECT_EQ(ui.texts(banner), QStringList("Установка обновления 9.1"));
    EXPECT_EQ(quits, 1);
}

TEST_F(UpdateViews, FailedDownloadOffersARetryAndTheManualWayInBothViews)
{
    auto* banner = new ui::UpdateBanner(context, updater);
    ui.show(ui::column(0, {banner, new ui::UpdatesSection(context, updater)}));
    host.hasService = false;
    // Both sources hold the same wrong installer, so changing the source cannot rescue the
    // download.
    mirror[kInstaller] = own[kInstaller] = {"other"};
    check();
    download();
    ui.settle();
    // One message in the banner and one in the section.
    EXPECT_EQ(ui.texts().filter("повреждён").size(), 2);
    ui.click("Вручную");
    ui.click("Скачать вручную");
    EXPECT_EQ(processes.runs("rundll32").size(), 2);
    EXPECT_EQ(openedLink(), updater.found()->installerUrl.toString());

    // A new check clears the failure and brings the offer back. The next download fails again on
    // the same bad file, and only publishing good files lets the retry succeed.
    ui.click("check update");
    EXPECT_EQ(status(), "Доступна версия 9.1");
    ui.click("update offer");
    publish("9.1");
    ui.click("update retry");
    EXPECT_TRUE(ui.has("update install"));
    EXPECT_FALSE(ui.has("update manual"));
}

TEST_F(UpdateViews, SectionShowsItsOwnChecksOutcomeUntilAnotherCheckOrAChannelSwitch)
{
    const QString installed = "У вас версия " + Updater::currentVersion();
    ui.show(new ui::UpdatesSection(context, updater));
    publish(Updater::currentVersion());
    mirror["/windows.json"].delay = 1s;
    ui.click("check update");
    EXPECT_EQ(status(), "Проверяем обновления…");
    ui.advance(1s);
    EXPECT_EQ(status(), "У вас последняя версия");
    // This check was not started from the section, so the section forgets its own outcome and
    // shows the installed version again.
    check();
    ui.settle();
    EXPECT_EQ(status(), installed);

    // Emptied so that any request seen after the switch must come from the switch itself. With no
    // check running, it only stores the choice.
    network.requests.clear();
    ui.click("Бета");
    EXPECT_TRUE(storedSettings().betaUpdates);
    EXPECT_TRUE(network.requests.isEmpty());
    // Nothing is published for the beta channel here, so the check fails; going back to the stable
    // one clears that message.
    ui.click("check update");
    EXPECT_EQ(status(), "Не удалось проверить обновления");
    ui.click("Стабильные");
    EXPECT_EQ(status(), installed);
}

}  // namespace
}  // namespace kivo
