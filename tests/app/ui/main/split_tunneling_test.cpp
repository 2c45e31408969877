/*
 * Covers split tunneling from the check of a draft to the page, its geofiles sheet, the program
 * picker, and export and import. Page tests fill `stored`, open the page, edit through named
 * widgets and compare the settings after "save exclusions", since edits live in a draft until
 * then. The tests with a thousand entries hold the lists to two rules: only rows near the view
 * have widgets, and a widget reused for another entry shows nothing of the old one. They scroll
 * away and back to prove that edits are kept in the draft and not in the widgets.
 */
#include "app/core/i18n.h"
#include "app/ui/kit/choices.h"
#include "app/ui/kit/label.h"
#include "app/ui/kit/layer.h"
#include "app/ui/kit/scroll_area.h"
#include "app/ui/kit/text_field.h"
#include "app/ui/main/split/geo_presets_sheet.h"
#include "app/ui/main/split/program_picker.h"
#include "app/ui/main/split/split_draft.h"
#include "tests/fakes/ui/main/test_settings.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

class SplitPage : public testing::Test, public TestSettings {
protected:
    void addRule(const QString& value, const QString& action)
    {
        ui.click("add rule");
        // The text goes to whatever has the focus, so this relies on "add rule" having put it in
        // the new rule's value field.
        ui.type(value);
        ui.click(action);
        ui.click("new rule add");
    }

    // Gives the rules in saved order as value or value@server, separated by spaces, and an empty
    // string when there are none.
    QString savedRules() const
    {
        QStringList rules;
        for (const UserRule& rule : app.settings.userRules)
            rules << rule.value + (rule.server ? '@' + *rule.server : "");
        return rules.join(' ');
    }
};

TEST(SplitDraftCheck, NamesTheFirstThingThatIsWrong)
{
    const GeoCatalog catalog{.siteCategories = {"b", "a"}, .addressCategories = {"ru"}};
    const UserRule badAddress{.ip = true, .value = "10.1"};
    // Each case holds more than one candidate, to fix the order of the checks: domains, then
    // addresses, then missing geofile entries. In the first case the bad address comes first in
    // the list, yet the domains are reported. Program names match regardless of case, so "A.exe"
    // conflicts with a server given to "a.exe" in bypass mode. In the other mode it is "b.exe",
    // marked direct, that conflicts. With the mode off nothing does, and a blank rule is skipped.
    const std::pair<SplitChoices, const char*> cases[] = {
        {{.userRules = {badAddress, {.value = " http://203.0.113.5/ "}, {.value = "10.0.0.0/8"}, {.value = "lan"}}},
         "Не похоже на домен: http://203.0.113.5/, 10.0.0.0/8, lan."},
        {{.userRules = {{.value = "geosite:c"}, badAddress, {.ip = true, .value = "10.0.0.0/+8"}}},
         "Не похоже на адрес: 10.1, 10.0.0.0/+8."},
        {{.userRules = {{.value = "GeoSite:C"}, {.value = "geosite:a"}}},
         "В геофайлах нет записей: geosite:c. Есть: geosite:a, geosite:b, geoip:ru."},
        {{AppsMode::bypass, {"A.exe", "b.exe"}, {{"a.exe", "h:1"}, {"b.exe", "direct"}}},
         "A.exe: выбраны и «напрямую»"},
        {{AppsMode::only, {"A.exe", "b.exe"}, {{"a.exe", "h:1"}, {"b.exe", "direct"}}}, "b.exe: выбраны и «через VPN»"},
        {{AppsMode::off, {"a.exe"}, {{"a.exe", "direct"}}, {{.value = "  "}}}, "fine"},
    };
    for (const auto& [choices, expected] : cases) {
        const auto outcome = SplitDraft{choices}.checked(catalog);
        // Alternative 0 is success, and otherwise the outcome holds the error text. Only its
        // beginning is compared, so a case may leave out the rest.
        const QString text = outcome.index() == 0 ? "fine" : std::get<QString>(outcome);
        EXPECT_TRUE(text.startsWith(expected)) << text.toStdString();
    }
}

TEST(SplitDraftCheck, InEnglishADomainErrorAsksForADomainAndPointsAtTheIpChoice)
{
    i18n::setUiLanguage(i18n::Language::en);
    const auto outcome = SplitDraft{{.userRules = {{.value = "lan"}}}}.checked({});
    // The language is global to the process. It is set back before std::get, which throws if the
    // outcome is not an error and would leave English on for later tests.
    i18n::setUiLanguage(i18n::Language::ru);
    EXPECT_EQ(std::get<QString>(outcome), "Not a domain: lan. A domain is needed, for example example.com, or a "
                                          "geosite:… entry. For an IP address choose “IP”");
}

TEST_F(SplitPage, SavedRulesReconnectOnceAndTheRouteCheckExplainsThem)
{
    stored.vpnOn = true;
    openSplitPage();
    addRule("https://www.Ads.test/x", "Блокировать");
    addRule("geosite:youtube", "Через VPN");
    ui.click("rule server 1");
    ui.click("menu 203.0.113.2:443");
    // Dropping the second rule above the first puts geosite:youtube ahead, which is why the route
    // check below calls ads.test rule number 2.
    ui.drag(ui.pointOf("rule handle 1"), ui.pointOf("rule handle 0") - QPoint(0, 20));
    // This mode is chosen without any programs, so saving turns it off again and says so.
    ui.click("Через VPN только эти программы:");

    ui.click("save exclusions");
    EXPECT_TRUE(ui.shows("Сохранено. Режим для программ выключен: программы не выбраны. Переподключаемся"));
    EXPECT_EQ(savedRules(), "geosite:youtube@203.0.113.2:443 ads.test");
    ui.advance(20s);
    // One start is the first connection and the other the reconnect. Rules, their order and the
    // mode were saved together and may cause only one.
    EXPECT_EQ(service.commands().filter("START").size(), 2);

    ui.click("split tunneling");
    ui.click("check route");
    for (const auto& [site, answer] : {std::pair{"cdn.ads.test", "Своё правило № 2: ads.test"},
                                       {"youtube.com", "Сервер: Berlin"},
                                       {"not a site", "Введите имя сайта или адрес"}}) {
        ui.fill("route check field", site);
        ui.key(Qt::Key_Return);
        ui.advance(10s);
        EXPECT_TRUE(ui.shows(answer)) << site;
    }
}

TEST_F(SplitPage, AThousandRulesAreMadeWhereTheyAreSeenAndAllKeptInOrder)
{
    // Every sixth rule has a server of its own. Those numbers are even, so their action is always
    // RuleAction(0).
    const auto serverOf = [](int n) { return n % 6 ? std::nullopt : std::optional<QString>("203.0.113.2:443"); };
    for (int n = 0; n < 1000; ++n)
        stored.userRules.append(
            {.value = QString("s%1.test").arg(n), .action = RuleAction(n % 2), .server = serverOf(n)});
    openSplitPage();
    const auto rows = [this] {
        return ui.window().findChildren<ui::TextField*>(QRegularExpression("^rule value ")).size();
    };
    EXPECT_LT(rows(), 40);

    auto* area = ui::ScrollArea::around(ui.find("rule value 0"));
    area->scrollTo(area->maxOffset() / 2);
    ui.settle();
    EXPECT_LT(rows(), 40);
    // Any row numbered 500 to 599 will do, as the exact one at half the scroll range depends on
    // row heights. value(0) gives null if there is none, and the assertion after it stops the
    // test.
    const auto* middle = ui.window().findChildren<ui::TextField*>(QRegularExpression("^rule value 5\\d\\d$")).value(0);
    ASSERT_TRUE(middle);
    const int index = middle->objectName().section(' ', 2).toInt();
    EXPECT_EQ(middle->text(), QString("s%1.test").arg(index));
    for (const QWidget* server : ui.window().findChildren<QWidget*>(QRegularExpression("^rule server \\d+$"))) {
        const int n = server->objectName().section(' ', 2).toInt();
        if (server->isVisible()) {  // Through the VPN, some in rows that were made for other rules.
            const QStringList shown = ui.texts(server);
            EXPECT_TRUE(shown.contains(serverOf(n) ? "Berlin" : "Основной сервер"))
                << n << shown.join(' ').toStdString();
        }
    }

    ui.fill(middle->objectName(), "edited.test");
    // With the focus on the handle, the Up key moves the rule one place up, so from here on it is
    // found at index - 1.
    ui.find(QString("rule handle %1").arg(index))->setFocus();
    ui.key(Qt::Key_Up);
    area->scrollTo(0);
    ui.settle();
    area->scrollTo(area->maxOffset() / 2);  // The edited row, made again.
    ui.settle();
    EXPECT_EQ(ui.find<ui::TextField>(QString("rule value %1").arg(index - 1))->text(), "edited.test");

    ui.click("save exclusions");
    // Repeats the edits on the stored list in the order they were made, first the text and then
    // the move, because the move changes the index.
    QList<UserRule> expected = stored.userRules;
    expected[index].value = "edited.test";
    expected.move(index, index - 1);
    EXPECT_TRUE(app.settings.userRules == expected) << savedRules().section(' ', index - 2, index + 1).toStdString();
}

TEST_F(SplitPage, AThousandProgramsInEachListAreMadeWhereTheyAreSeenAndSavedInOrder)
{
    // The remainder of n by 3 picks the server, in the same order as the names compared below:
    // Amsterdam, Berlin, no VPN.
    const QString servers[] = {"203.0.113.1:443", "203.0.113.2:443", kWithoutVpn};
    stored.appsMode = AppsMode::only;
    for (int n = 0; n < 1000; ++n) {
        stored.excludedApps.append(QString("c%1.exe").arg(n));
        stored.appServers.append({QString("p%1.exe").arg(n), servers[n % 3]});
    }
    openSplitPage();
    const auto rows = [this] { return ui.window().findChildren<QWidget*>(QRegularExpression("^remove ")).size(); };
    EXPECT_LT(rows(), 80);

    auto* area = ui::ScrollArea::around(ui.find("remove c0.exe"));
    // Stops two view heights above the target, then one, then at the target itself. Short steps
    // like these let rows be reused, where one long jump might not.
    for (const int step : {2, 1, 0}) {  // Rows that leave the view show the programs that come into it.
        area->scrollTo(area->maxOffset() * 3 / 4 - step * area->height());
        ui.settle();
    }
    EXPECT_LT(rows(), 80);
    // findChildren does not return widgets by position. With the y coordinate as key, the map
    // gives them from top to bottom.
    std::map<int, int> made;  // By where they are, what they show.
    for (const QWidget* remove : ui.window().findChildren<QWidget*>(QRegularExpression("^remove p\\d+\\.exe$"))) {
        if (!remove->isVisible())
            continue;
        // For "remove p123.exe", mid(8) takes off "remove p" and chopped(4) takes off ".exe",
        // which leaves 123.
        const int n = remove->objectName().mid(8).chopped(4).toInt();
        made[remove->mapTo(&ui.window(), QPoint()).y()] = n;
        const QStringList shown = ui.texts(remove->parentWidget());  // Some in rows made for other programs.
        const char* server[] = {"Amsterdam", "Berlin", "Без VPN"};
        EXPECT_TRUE(shown.contains(QString("p%1.exe").arg(n)) && shown.contains(server[n % 3]))
            << n << ' ' << shown.join(' ').toStdString();
    }
    // The first and the last are made wherever the view is, and between them the programs in view, in order.
    std::vector<int> shown;
    for (const auto& [y, n] : made)
        shown.push_back(n);
    ASSERT_GT(shown.size(), 4u);
    EXPECT_TRUE(shown.front() == 0 && shown.back() == 999);
    // Leaves out both ends, 0 and 999, which need not be next to the programs in view. Each of the
    // others must follow the one before it without a gap.
    for (size_t i = 2; i + 1 < shown.size(); ++i)
        EXPECT_EQ(shown[i], shown[i - 1] + 1) << i;
    const int middle = shown.at(shown.size() / 2);
    ASSERT_TRUE(middle > 500 && middle < 900) << middle;
    const QString chosen = QString("p%1.exe").arg(middle - 2);
    ui.click("server of " + chosen);
    ui.click("Helsinki");
    ui.click(QString("remove p%1.exe").arg(middle - 1));
    area->scrollTo(0);
    ui.settle();
    area->scrollTo(area->maxOffset() * 3 / 4);  // The edited row, made again.
    ui.settle();
    EXPECT_TRUE(ui.texts(ui.find("server of " + chosen)).contains("Helsinki"));

    ui.click("save exclusions");
    AppServers expected = stored.appServers;
    expected[middle - 2].second = "203.0.113.3:443";
    // The entry removed comes after the one whose server changed, so neither index has shifted
    // when it is used.
    expected.removeAt(middle - 1);
    EXPECT_EQ(app.settings.excludedApps, stored.excludedApps);
    EXPECT_TRUE(app.settings.appServers == expected);
}

TEST_F(SplitPage, NarrowTheRuleButtonsLieAlikeInBothLanguagesAddingAloneAboveTheTwoThatLook)
{
    openSplitPage();
    // The geofiles button is found by its visible text, so each language brings its own name for
    // it. "add rule" and "check route" are the same in both.
    for (const auto& [language, geofiles] :
         {std::pair{i18n::Language::ru, "Геофайлы"}, {i18n::Language::en, "Geofiles"}}) {
        i18n::setUiLanguage(language);
        ui.settle();
        const auto top = [this](const char* name) { return ui.find(name)->mapTo(&ui.window(), QPoint()).y(); };
        EXPECT_LT(top("add rule"), top("check route"));
        EXPECT_EQ(top("check route"), top(geofiles));
    }
    // Puts the shared language back for the tests that follow.
    i18n::setUiLanguage(i18n::Language::ru);
}

TEST_F(SplitPage, TheGeofilesSheetListsEveryEntryAndEndsWithTheListsCredit)
{
    openSplitPage();
    ui.click("Геофайлы");
    ui.advance(1s);
    // Reads only the top layer, so texts of the page beneath can't satisfy the checks.
    const QStringList texts = ui.texts(ui.window().topLayer());
    for (const char* text : {"geosite:category-ru", "Российские сайты и сервисы", "geosite:news", "geoip:direct"})
        EXPECT_TRUE(texts.contains(text)) << text;
    EXPECT_EQ(texts.last(), "Списки: domain-list-community (github.com/v2fly)");
}

TEST_F(SplitPage, AThousandGeofileEntriesAreMadeWhereTheyAreSeenEachWithItsOwnDescription)
{
    GeoLists lists{{"apple", {}}, {"push", {}}, {"youtube", {}}};
    // Digits sort before letters, so a000 to a499 come first, then apple, push and youtube, then
    // z000 to z499.
    for (int n = 0; n < 500; ++n) {  // The lists described come into view, and leave it, in the middle.
        lists.insert(QString("a%1").arg(n, 3, 10, QChar('0')), {});
        lists.insert(QString("z%1").arg(n, 3, 10, QChar('0')), {});
    }
    installSiteLists(lists);
    openSplitPage();
    ui.click("Геофайлы");
    ui.advance(1s);
    const auto entries = [this] { return ui.window().topLayer()->findChildren<QLabel*>(); };
    const auto made = [&] {
        qsizetype count = 0;
        for (const QLabel* label : entries())
            count += label->text().startsWith("geo");
        return count;
    };
    EXPECT_LT(made(), 80);

    auto* area = ui::ScrollArea::around(ui.find("geosite:a000"));
    QStringList seen;
    // Steps of half a view overlap, so an entry cut off at one stop can be seen whole at another.
    // The limit lies one view beyond maxOffset, so the last stops are at the very end.
    for (double offset = 0; offset <= area->maxOffset() + area->height(); offset += area->height() / 2.0) {
        area->scrollTo(offset);
        ui.settle();
        EXPECT_LT(made(), 80);
        for (const QLabel* label : entries()) {
            const QString entry = label->text();
            if (!entry.startsWith("geo") || !label->isVisible())
                continue;
            seen << entry;
            // A row must show its entry and that entry's own description, if it has one. A
            // description left over from a row's earlier use would make the lists differ.
            QStringList shown{entry};
            if (const QString about = ui::geoEntryDescription(entry); !about.isEmpty())
                shown << about;
            EXPECT_EQ(ui.texts(label->parentWidget()), shown);
        }
    }
    // The overlapping stops see entries more than once, so repeats go before the comparison.
    seen.removeDuplicates();
    seen.sort();
    // The two geoip entries are listed as well, though only site lists were installed here.
    QStringList expected{"geoip:direct", "geoip:private"};
    for (const QString& list : lists.keys())
        expected << "geosite:" + list;
    expected.sort();
    EXPECT_EQ(seen, expected);
}

TEST_F(SplitPage, AMissingGeoEntryNamesEveryListInAFewLinesThatOpenToAll)
{
    GeoLists many;
    for (int n = 0; n < 300; ++n)
        many.insert(QString("category-%1").arg(n), {});
    installSiteLists(many);
    openSplitPage();
    ui.fill("rule value 0", "geosite:nothing");
    ui.click("save exclusions");

    const auto* error = ui.find<ui::Label>("split error");
    // Entries are sorted as text, so category-99 comes last among category-0 to category-299,
    // followed by the geoip ones.
    EXPECT_TRUE(error->text().startsWith("В геофайлах нет записей: geosite:nothing.") &&
                error->text().endsWith("geosite:category-99, geoip:direct, geoip:private."));
    EXPECT_LT(error->height(), 100);
    i18n::setUiLanguage(i18n::Language::en);
    EXPECT_TRUE(ui.has("More"));
    i18n::setUiLanguage(i18n::Language::ru);
    ui.click("Ещё");
    EXPECT_GT(error->height(), 300);
    // The opened text is over 300 high, but it scrolls inside an area of 240 at most.
    EXPECT_LE(ui::ScrollArea::around(error)->height(), 240);
    EXPECT_FALSE(ui.find("Свернуть")->visibleRegion().isEmpty());  // In reach with the text scrolled to its top.
    ui.click("Свернуть");
    EXPECT_LT(error->height(), 100);
}

TEST_F(SplitPage, RefusedOrUnsavedEditsAreNeverLost)
{
    openSplitPage();
    ui.key(Qt::Key_Escape);
    EXPECT_FALSE(ui.has("add rule"));  // Its blank row is no change.

    ui.click("split tunneling");
    ui.fill("rule value 0", "nodot");
    // Export is refused while the page has unsaved edits.
    ui.click("export settings");
    EXPECT_TRUE(ui.shows("Сначала сохраните изменения"));
    ui.key(Qt::Key_Escape);
    // Saving on the way out runs the same check, so the bad rule keeps the page open with the
    // error and the text still there.
    ui.click("leave save");
    EXPECT_TRUE(ui.has("split error") && ui.shows("nodot"));

    ui.key(Qt::Key_Escape);
    ui.click("leave drop");
    EXPECT_FALSE(ui.has("add rule"));
    EXPECT_EQ(savedRules(), "");

    ui.click("split tunneling");
    ui.fill("rule value 0", "example.com");
    ui.key(Qt::Key_Escape);
    // Return in the question about leaving saves, as the stored rule shows.
    ui.key(Qt::Key_Return);
    EXPECT_FALSE(ui.has("add rule"));
    EXPECT_EQ(savedRules(), "example.com");
}

TEST_F(SplitPage, ProgramsComeFromTheRunningOnesOrFromAFile)
{
    stored.appsMode = AppsMode::bypass;
    stored.excludedApps = QStringList{"CHROME.exe"};
    openSplitPage();

    ui.click("add running program");
    ui.advance(1s);
    // The pattern keeps program names and the heading of the system group, whose two programs are
    // only counted. Chrome is missing because it is already on the list, in whatever case.
    EXPECT_EQ(ui.texts(ui.window().topLayer()).filter(QRegularExpression("exe|·")),
              QStringList({"Steam.exe", "Telegram.exe", "Системные и служебные · 2"}));
    ui.click("Telegram.exe");
    // The search ignores case and also finds programs in the system group, which was shown only as
    // a count.
    ui.fill("picker search", "MSMP");
    ui.click("MsMpEng.exe");
    ui.click("picker add");

    // The empty string stands for a dialog closed without a choice. Of the three only the last is
    // saved; the name with a comma is not.
    for (const char* picked : {"Foo, Bar.exe", "", "Игра.exe"}) {
        pickedInDialog = picked;
        ui.click("add file program server");
    }
    ui.click("remove CHROME.exe");
    ui.click("save exclusions");

    EXPECT_EQ(app.settings.excludedApps, QStringList({"Telegram.exe", "MsMpEng.exe"}));
    EXPECT_EQ(app.settings.appServers, AppServers({{"Игра.exe", "203.0.113.1:443"}}));
}

TEST_F(SplitPage, OfAThousandRunningProgramsThoseNearTheViewAreMadeAndEachShowsWhetherItIsTicked)
{
    RunningPrograms running;
    // Every fourth program goes to the system list, which gives the 250 in the heading, and the
    // other 750 to the user's.
    for (int n = 0; n < 1000; ++n)
        (n % 4 ? running.user : running.system).append(QString("Program %1.exe").arg(n));
    openSplitPage();
    // The list is a parameter and not a capture. A coroutine keeps its parameters in its own
    // frame, while captures would die with the temporary lambda at the end of this statement.
    auto picked =
        ui::pickRunningPrograms([](RunningPrograms listed) -> Task<RunningPrograms> { co_return listed; }(running),
                                app.programIcons, {"PROGRAM 1.exe"});
    ui.settle();
    const QWidget* picker = ui.window().topLayer();
    const auto boxes = [picker] {
        QList<const ui::CheckBox*> found;
        for (const QAbstractButton* button : picker->findChildren<QAbstractButton*>()) {
            if (const auto* box = dynamic_cast<const ui::CheckBox*>(button))
                found.append(box);
        }
        return found;
    };
    EXPECT_LT(boxes().size(), 80);
    EXPECT_TRUE(ui.shows("Системные и служебные · 250"));
    // It was passed in as already chosen, in capitals, and is therefore not offered.
    EXPECT_FALSE(ui.shows("Program 1.exe"));

    ui.click("Program 3.exe");
    // There may be several scroll areas in the picker, and the one with the longest way to scroll
    // is taken as the program list.
    auto* area = std::ranges::max(picker->findChildren<ui::ScrollArea*>(), {}, &ui::ScrollArea::maxOffset);
    area->scrollTo(area->maxOffset() / 2);  // Rows that leave the view show the programs that come into it.
    ui.settle();
    EXPECT_LT(boxes().size(), 80);
    int shown = 0;
    for (const ui::CheckBox* box : boxes()) {
        if (box->isVisible()) {
            const QStringList texts = ui.texts(box->parentWidget());
            // Only Program 3 is ticked and it is far from this view, so a tick here would come
            // from a reused row.
            EXPECT_FALSE(box->value()) << texts.join(' ').toStdString();
            shown += texts.filter(QRegularExpression("^Program \\d+\\.exe$")).size();
        }
    }
    // Without this, the loop above would also pass if no rows were visible.
    EXPECT_GT(shown, 5);

    ui.fill("picker search", "program 99");
    ui.click("Program 998.exe");
    // Leaves a single row, whose box must still be ticked after the scrolling and the two
    // searches.
    ui.fill("picker search", "program 3.exe");
    ASSERT_EQ(ui.texts(picker).filter(QRegularExpression("^Program")), QStringList{"Program 3.exe"});
    auto visible = boxes();
    visible.removeIf([](const ui::CheckBox* box) { return !box->isVisible(); });
    ASSERT_EQ(visible.size(), 1);
    EXPECT_TRUE(visible.first()->value());
    ui.click("picker add");
    EXPECT_EQ(clock.await(std::move(picked)), QStringList({"Program 3.exe", "Program 998.exe"}));
}

TEST_F(SplitPage, ProgramsThatCannotBeListedShowAsNone)
{
    openSplitPage();
    auto picked = ui::pickRunningPrograms(
        []() -> Task<RunningPrograms> {
            // The failure comes a second after the picker opens. The picker must stay open with an
            // empty list, and cancelling it must still give nullopt, not an empty choice.
            co_await delay(1s);
            throw std::logic_error("broken list");
        }(),
        app.programIcons, {});
    ui.advance(2s);

    EXPECT_TRUE(ui.shows("Ничего не найдено"));
    EXPECT_FALSE(ui.shows("Системные и служебные"));
    EXPECT_TRUE(log.contains("apps: running list failed: broken list"));
    ui.click("Отмена");
    EXPECT_EQ(clock.await(std::move(picked)), std::nullopt);
}

TEST_F(SplitPage, ExportComesBackByImportOtherFilesChangeNothingAndAStaleRuleIsLeftOut)
{
    stored.userRules = {{.value = "пример.рф", .action = RuleAction::block}};
    pickedInDialog = FakePlatform::root.filePath("настройки.json");
    openSplitPage();
    ui.click("export settings");
    const QByteArray exported = readFile(pickedInDialog);
    // Replaces the exported rule, so that a successful import can be told from one that changed
    // nothing.
    app.connection.applySplitSettings({.userRules = {{.value = "other.test"}}});

    // The only file that loads comes last, because each round starts by checking that the rule is
    // still other.test. The last two hold the same export padded with spaces: 1 MiB is accepted
    // and one byte more is refused.
    const std::pair<QByteArray, const char*> files[] = {
        {"\xff", "Это не файл настроек KivoVPN"},
        {R"({"kivovpn-settings":1,"sections":{"other":{}}})", "В файле нет настроек раздельного туннелирования"},
        {R"({"kivovpn-settings":1,"sections":{"split":{"excludedApps":[1]}}})", "Это не файл настроек KivoVPN"},
        {exported.leftJustified(1024 * 1024 + 1, ' '), "Это не файл настроек KivoVPN"},
        {exported.leftJustified(1024 * 1024, ' '), "Настройки загружены"},
    };
    for (const auto& [bytes, message] : files) {
        EXPECT_EQ(savedRules(), "other.test");
        // Lets the previous message go first, since several files give the same text and an old
        // one would pass for the new.
        ui.advance(5s);
        writeFile(pickedInDialog, bytes);
        ui.click("import settings");
        EXPECT_TRUE(ui.shows(message)) << message;
    }
    EXPECT_EQ(app.settings.userRules, stored.userRules);

    // A rule that today's check refuses, an address as a site, is left out and the rest comes in.
    ui.advance(5s);
    writeFile(pickedInDialog, R"({"kivovpn-settings":1,"sections":{"split":{"userRules":[
        {"value":"203.0.113.5","action":"block"},{"value":"a.test","action":"direct"}]}}})");
    ui.click("import settings");
    EXPECT_TRUE(ui.shows("Настройки загружены"));
    EXPECT_EQ(savedRules(), "a.test");
}

}  // namespace
}  // namespace kivo
