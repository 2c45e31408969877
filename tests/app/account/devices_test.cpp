/*
 * Drives the device list, the page that removes and renames devices, and the dialog that approves
 * a TV, all against a fake cabinet and a clock that moves when told to. A test prepares the
 * cabinet's answers, acts through a flow or a service, advances the clock, and then reads the
 * requests made and the stored settings. The page is created on demand and can be replaced, while
 * the service beneath it keeps its state between pages. Answers must be prepared before the step
 * that asks for them.
 */
#include "app/account/pages/devices_flow.h"
#include "app/account/pages/tv_sign_in_flow.h"
#include "tests/fakes/account/test_account.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

const QString kList = "GET subscription/devices";
const QString kPairInfo = "POST app/pair/info";
const QString kApprove = "POST app/pair/approve";

// TestAccount is a base, so its services exist before the devices reference binds to them, and the
// page, being a member, is destroyed before them.
struct AccountDevices : TestAccount, testing::Test {
    AccountDevices()
    {
        for (const char* hwid : {"a", "b", "c"})
            cabinet.addDevice(hwid);
        cabinet.signIn(settings);
    }

    // A second call puts a new page in place of the old one, but the devices service stays the
    // same, so a list it still holds as fresh is not asked for again.
    void openPage()
    {
        page = std::make_unique<DevicesFlow>(devices);
        QObject::connect(page.get(), &DevicesFlow::closed, [this](bool removedAny) { result = removedAny; });
        clock.settle();
    }

    /// As the page lists them: without those that wait for their removal.
    DeviceList listed() const
    {
        DeviceList devices = page->listedDevices().value_or(DeviceList());
        devices.removeIf([this](const DeviceRecord& device) { return page->isPending(device.hwid); });
        return devices;
    }

    // With hwids of one letter the joined text shows both content and order: "ac" means that b is
    // hidden or gone.
    QString shown() const
    {
        QString hwids;
        for (const auto& device : listed())
            hwids += device.hwid;
        return hwids;
    }

    // The hwids in the order in which their requests went out, in the escaped form they have in
    // the path.
    QString removalsSent() const
    {
        return cabinet.asked.filter("DELETE").join("").remove("DELETE subscription/devices/");
    }

    Devices& devices = services.devices;
    std::unique_ptr<DevicesFlow> page;
    std::optional<bool> result;
};

// The device with our own hwid joins the list without becoming news; "d" does become news, and
// leaving the page clears the mark in the stored settings too.
TEST_F(AccountDevices, OnlyAnotherDeviceThatCameAfterTheFirstListIsNews)
{
    const auto refreshAfter = [this](Duration pause) {
        clock.advance(pause);
        clock.await(services.account.refreshAccount());
        clock.settle();
    };
    refreshAfter(0s);
    cabinet.addDevice(*devices.readOwnHwid());
    // Ten seconds after the first read the list is still fresh, so it stays at 3 entries. After 30
    // more seconds it is read again and the fourth appears.
    refreshAfter(10s);
    EXPECT_EQ(settings.devices->size(), 3);
    refreshAfter(30s);
    EXPECT_EQ(settings.devices->size(), 4);
    EXPECT_FALSE(settings.devicesNew);

    cabinet.addDevice("d");
    refreshAfter(30s);
    EXPECT_TRUE(storedSettings().devicesNew && devices.isNewDevice("d"));
    openPage();
    page->leaveDevicesPage();
    EXPECT_FALSE(storedSettings().devicesNew || devices.isNewDevice("d"));
    EXPECT_EQ(result, false);
}

// The page opened at 29 s reuses the list read at 0 s. At 30 s exactly the list counts as stale,
// and the next refresh makes the second request.
TEST_F(AccountDevices, TheListIsFreshForThirtySecondsAndKeepsItsClientsWhenTheyCannotBeHad)
{
    cabinet.answers["GET app/devices"]["devices"].push_back({{"hwid", "a"}, {"user_agent", "Happ/3"}});
    openPage();
    clock.advance(29s);
    openPage();
    page->refreshDevicesIfStale();
    clock.advance(1s);
    EXPECT_EQ(cabinet.count(kList), 1);

    // With the programs unavailable, the client name from the earlier read stays on the device. A
    // limit of 0 is not taken over either: deviceLimit still gives 5.
    cabinet.reply("GET app/devices", 503);
    cabinet.answers[kList]["device_limit"] = 0;
    page->refreshDevicesIfStale();
    clock.settle();
    EXPECT_EQ(cabinet.count(kList), 2);
    EXPECT_EQ(listed().first().clientName, "Happ 3");
    EXPECT_EQ(devices.deviceLimit(), 5);
}

// Answers take one second, so at 1.5 s the read is still under way when the account changes
// beneath it. What it brings belongs to the former sign-in and must reach neither the list nor the
// set of known devices.
TEST_F(AccountDevices, AListThatArrivesAfterAnotherSignInIsNotKept)
{
    cabinet.delay = 1s;
    spawn(devices.devicesList());
    clock.advance(1500ms);
    cabinet.signIn(settings);
    clock.advance(5s);
    EXPECT_FALSE(settings.devices || settings.devicesKnown);
}

// Each new removal restarts the wait for the whole queue. c is queued at 0 s and a at 4 s, so at 8
// s nothing has been sent although c has waited 8 s; at 9 s both go, in the order they were
// queued. b was undone before and is never asked for.
TEST_F(AccountDevices, RemovalsCanBeUndoneUntilFiveSecondsAfterTheLast)
{
    openPage();
    page->queueRemovals({{"b"}});
    EXPECT_EQ(shown(), "ac");
    page->undoRemovals();
    for (const char* hwid : {"c", "a"}) {
        page->queueRemovals({{hwid}});
        clock.advance(4s);
    }
    EXPECT_EQ(removalsSent(), "");
    clock.advance(1s);
    EXPECT_EQ(removalsSent(), "ca");
    EXPECT_EQ(shown(), "b");
    EXPECT_EQ(settings.account->devicesUsed, 1);
}

// Removals go one after another and stop at the first refusal: a is gone, b gets 429, and c is not
// tried. Both b and c return to the list, and closed is not emitted, so the user can read the
// error.
TEST_F(AccountDevices, AFailedRemovalBringsTheRestBackAndKeepsThePageOpen)
{
    openPage();
    cabinet.reply("DELETE subscription/devices/b", 429);
    page->queueRemovals(listed());
    page->leaveDevicesPage();
    clock.advance(10s);
    EXPECT_EQ(removalsSent(), "ab");
    EXPECT_EQ(shown(), "bc");
    EXPECT_EQ(page->error(), "Слишком много попыток. Подождите минуту.");
    EXPECT_FALSE(result);
}

// The list fails after the page has loaded it once. The removal of a still holds, and the page
// closes with true even though an error is shown.
TEST_F(AccountDevices, ARemovalCountsEvenWhenTheListCannotBeReadAfterwards)
{
    openPage();
    cabinet.reply(kList, 502);
    page->queueRemovals({{"a"}});
    clock.advance(5s);
    EXPECT_EQ(shown(), "bc");
    EXPECT_EQ(page->error(), "Кабинет ответил ошибкой 502");
    page->leaveDevicesPage();
    clock.settle();
    EXPECT_EQ(result, true);
}

// The wait ends at 5 s and the first request takes a second, so the page is destroyed at 5.5 s
// while a is being removed. b must still be sent, and a must not be sent twice.
TEST_F(AccountDevices, APageThatGoesAwayStillSendsEachRemovalOnce)
{
    openPage();
    cabinet.delay = 1s;
    page->queueRemovals({{"a"}, {"b"}});
    clock.advance(5500ms);
    page.reset();
    clock.advance(10s);
    EXPECT_EQ(removalsSent(), "ab");
}

// A hwid becomes a segment of the request path, where "." and ".." have a meaning of their own.
// They are refused before a request is made; in other hwids the slash, space and # are escaped, so
// "../x #" stays one segment.
TEST_F(AccountDevices, AHwidCannotLeadToAnotherPath)
{
    for (const char* hwid : {".", ".."}) {
        EXPECT_EQ(clock.awaitError(devices.removeDevice(hwid)), "Не удалось удалить устройство");
        EXPECT_EQ(clock.awaitError(devices.cabinetRenameDevice(hwid, "x")), "Не удалось переименовать устройство");
    }
    EXPECT_TRUE(cabinet.asked.isEmpty());

    cabinet.addDevice("../x #");
    clock.await(devices.removeDevice("../x #"));
    EXPECT_EQ(removalsSent(), "..%2Fx%20%23");
}

// Names are trimmed before they are compared. " Mine " is sent as Mine, "Mine  " then equals the
// current name and is skipped, and the blank one is sent as null, which makes two requests for
// three calls.
TEST_F(AccountDevices, OnlyAChangedNameIsSentAndABlankOneResetsIt)
{
    const QString endpoint = "PATCH subscription/devices/a/name";
    openPage();
    for (const char* name : {" Mine ", "Mine  ", "  "}) {
        page->renameDevice(listed().first(), name);
        clock.settle();
    }
    EXPECT_EQ(cabinet.count(endpoint), 2);
    EXPECT_EQ(json::encode(cabinet.bodies[endpoint]), R"({"name":null})");
}

// The first press asks which TV holds the code and the second one approves it, so the user sees
// the model before agreeing.
TEST_F(AccountDevices, ATvIsShownBeforeItIsApproved)
{
    TvSignInFlow dialog(services.tvPairing);
    dialog.editCode("abcd-efgh");
    dialog.approveTvCode();
    clock.settle();
    EXPECT_EQ(dialog.details()->model, "BRAVIA");
    EXPECT_EQ(cabinet.count(kApprove), 0);

    dialog.approveTvCode();
    clock.settle();
    EXPECT_TRUE(dialog.done());
    EXPECT_EQ(cabinet.bodies[kApprove], Json({{"code", "ABCDEFGH"}}));
}

// When the details cannot be had, there is nothing to show before approving, so one press on a
// typed code is enough. A code handed to the constructor must not be approved without a press.
TEST_F(AccountDevices, AnUnknownTvIsApprovedByOnePressButNeverByALink)
{
    cabinet.reply(kPairInfo, 405);
    TvSignInFlow dialog(services.tvPairing, "abcdefgh");
    clock.settle();
    EXPECT_EQ(cabinet.count(kApprove), 0);

    dialog.editCode("2345-6789");
    dialog.approveTvCode();
    clock.settle();
    EXPECT_TRUE(dialog.done());
}

// Three answers share the status 404 and differ in their detail alone, so the wording of the
// detail decides which text the user reads.
TEST_F(AccountDevices, ARefusedPairingIsExplainedByTheWordsOfTheAnswer)
{
    const std::tuple<int, const char*, QString> cases[] = {
        {404, "No subscription for this code", "У аккаунта нет подписки"},
        {404, "Invalid code", TvCodeInvalidError().text()},
        {404, "Not Found", PairingUnavailableError().text()},
        {429, "", "Слишком много устройств за час. Попробуйте позже."},
    };
    for (const auto& [status, detail, text] : cases) {
        cabinet.reply(kApprove, status, {{"detail", detail}});
        EXPECT_EQ(clock.awaitError(services.tvPairing.cabinetApprovePair("ABCDEFGH")), text);
    }
}

}  // namespace
}  // namespace kivo
