/*
 * Checks what lies over a page: dialogs, sheets, menus, tooltips and snack messages. A test opens
 * a layer, acts on it through the driver and, where the layer gives a result, takes it with
 * clock.await(). The rules checked throughout are who gets a click or key while a layer is open,
 * where the focus goes, and when a layer disappears.
 */
#include "tests/app/ui/kit/kit_test.h"

namespace kivo::ui {
namespace {

using Layers = KitTest;

TEST_F(Layers, AQuestionGivesItsAnswerOrNoneAndShieldsThePage)
{
    ui.show(column(0, {filledButton("page", counting())}));
    // Each way to end the question with its result: the two buttons give true and false, while
    // Escape and a click beside the dialog give no answer.
    const std::pair<Action, std::optional<bool>> cases[] = {
        {[&] { ui.click("Yes"); }, true},
        {[&] { ui.click("Отмена"); }, false},
        {[&] { ui.key(Qt::Key_Escape); }, std::nullopt},
        {[&] { ui.click("page"); }, std::nullopt},
    };
    for (const auto& [act, expected] : cases) {
        auto answer = showMessageDialog("title", "text", "Yes");
        // Return must not answer this question. If it counted as "Yes", the other three cases
        // would get true as well.
        ui.key(Qt::Key_Return);
        act();
        EXPECT_EQ(clock.await(std::move(answer)), expected);
        EXPECT_FALSE(ui.shows("title"));
    }
    // The click on "page" closed the dialog without reaching the button below.
    EXPECT_EQ(taps, 0);
}

TEST_F(Layers, EscapeAndTheBackArrowGoThroughTheCloseRule)
{
    ui.window();
    auto* sheet = new SheetFrame("sheet", 600);
    sheet->setCloseAction(counting());
    auto result = showDialog<int>(sheet);
    for (const bool closable : {false, true}) {
        sheet->setClosable(closable);
        ui.key(Qt::Key_Escape);
        ui.click("sheet close");
        // While the sheet is not closable neither way gets through; afterwards Escape and the
        // arrow count once each. The close action replaces the closing, so the sheet is still open
        // after both.
        EXPECT_EQ(taps, closable ? 2 : 0);
    }
    sheet->finish(1);
    // The first result stands, and a second finish() changes nothing.
    sheet->finish(2);
    EXPECT_EQ(clock.await(std::move(result)), 1);
}

TEST_F(Layers, ASheetsBarStandsOverItsBodyAlsoWhereAWideWindowCentresIt)
{
    ui.window();
    auto* sheet = new SheetFrame("sheet", 600);
    sheet->setActions({named(textButton("act", counting()), "act")});
    sheet->setBody(named(new QWidget, "body"));
    sheet->open();
    const auto box = [this](const QString& name) {
        const QWidget* widget = ui.find(name);
        // In window coordinates, since the bar's buttons and the body do not share a parent and
        // their own positions could not be compared.
        return QRect(widget->mapTo(&ui.window(), QPoint()), widget->size());
    };
    for (const QSize size : {UiDriver::kNarrow, UiDriver::kWide}) {
        ui.resize(size);
        EXPECT_EQ(box("sheet close").left() - box("body").left(), 8) << size.width();
        EXPECT_EQ(box("body").right() - box("act").right(), 8) << size.width();
    }
}

TEST_F(Layers, TabCyclesWithinTheTopLayerInLayoutOrderAndTheFocusComesBack)
{
    ui.show(column(0, {named(filledButton("page", counting()), "page")}));
    // Puts the focus on the page first, so there is something to come back to at the end.
    ui.key(Qt::Key_Tab);
    auto* sheet = new DialogSheet("sheet");
    // The button is set before the field, yet Tab reaches the field first: the order follows the
    // layout and not the creation.
    sheet->setButtons({named(textButton("ok", counting()), "ok")});
    sheet->setContent(named(new TextField({}), "field"));
    sheet->open();

    // The fourth Tab starts again at the top and never reaches the page's button.
    for (const QString expected : {"sheet close", "field", "ok", "sheet close"}) {
        ui.key(Qt::Key_Tab);
        EXPECT_EQ(ui.focused(), expected);
    }
    ui.key(Qt::Key_Backtab);
    EXPECT_EQ(ui.focused(), "ok");
    ui.key(Qt::Key_Escape);
    EXPECT_EQ(ui.focused(), "page");
}

TEST_F(Layers, ALowerLayerCanCloseUnderAnother)
{
    ui.window();
    auto* page = new Page(label("lower"));
    page->open();
    auto answer = showMessageDialog("upper", "text");
    page->finish();
    EXPECT_FALSE(ui.shows("lower"));
    // The upper dialog still has the keyboard after the page below it has gone, and here Return
    // confirms.
    ui.key(Qt::Key_Return);
    EXPECT_EQ(clock.await(std::move(answer)), true);
}

TEST_F(Layers, AContextMenuStaysInsideTheWindowAndTakesArrowKeys)
{
    const QRect window = ui.window().geometry();
    // Opened at the bottom right corner, where a menu growing down and to the right would leave
    // the window.
    auto chosen =
        showContextMenu(window.bottomRight(), {menuEntry("a", Icon::add, "A"), menuEntry("b", Icon::add, "B")});
    const QWidget* last = ui.find("menu b");
    EXPECT_TRUE(window.contains(last->mapToGlobal(last->rect().bottomRight())));
    // The first Down selects "a" and the second "b", so nothing is selected when the menu opens.
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return})
        ui.key(key);
    EXPECT_EQ(clock.await(std::move(chosen)), "b");
}

TEST_F(Layers, APopupMenuRunsItsItemTogglesAndGoesWithItsAnchor)
{
    auto* menu = new PopupMenu(ui.show(label("anchor")),
                               [this] { return std::vector<PopupMenuItem>{{"a", Icon::add, "A", counting()}}; });
    menu->openAt({10, 10});
    ui.click("menu a");
    EXPECT_EQ(taps, 1);

    menu->openAt({10, 10});
    // A second openAt() while the menu is open closes it.
    menu->openAt({10, 10});
    EXPECT_FALSE(ui.has("menu a"));

    menu->openAt({10, 10});
    // Showing another page removes the anchor, and the open menu has to go with it.
    ui.show(label("another page"));
    EXPECT_FALSE(ui.has("menu a"));
}

TEST_F(Layers, ATooltipWaitsAndNeverOutlivesItsWidget)
{
    ui.show(centered(withTooltip(label("target"), "the tip")));
    ui.hover("target");
    // One millisecond short of the 600 the tooltip waits.
    ui.advance(599ms);
    EXPECT_FALSE(ui.shows("the tip"));
    ui.advance(1ms);
    EXPECT_TRUE(ui.shows("the tip"));
    ui.moveTo({1, 1});
    EXPECT_FALSE(ui.shows("the tip"));

    ui.hover("target");
    // Deleted while the wait is running, so when the time is up there is no widget left to show a
    // tip for.
    delete ui.find("target");
    ui.advance(1s);
    EXPECT_FALSE(ui.shows("the tip"));
}

TEST_F(Layers, ASnackMessageReplacesTheLastAndLastsFourSeconds)
{
    ui.window();
    showSnackMessage("first");
    ui.advance(3s);
    showSnackMessage("second");
    ui.advance(3s);
    // The second message is 3 s old here. Had the first one's 4 s still been running, they would
    // have removed it 1 s after it appeared.
    EXPECT_EQ(ui.texts(), QStringList("second"));
    ui.advance(1s);
    EXPECT_EQ(ui.texts(), QStringList());
}

}  // namespace
}  // namespace kivo::ui
