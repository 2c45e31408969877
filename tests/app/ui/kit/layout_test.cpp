/*
 * Checks the sizes and places that the kit's containers give their children, and that the windowed
 * columns build and measure only the rows they need. Most tests show fixed-size blocks and compare
 * positions with numbers worked out by hand. The windowed columns are tested through two small
 * subclasses, one whose row heights differ and one that counts the height requests; these need a
 * settle() after each scroll before their rows are looked at.
 */
#include "tests/app/ui/kit/kit_test.h"

#include <QPushButton>

namespace kivo::ui {
namespace {

using Layout = KitTest;

TEST_F(Layout, HiddenAndEmptyChildrenTakeNeitherSpaceNorSpacing)
{
    Label* error = label();
    QWidget* optional = block(10, 30);
    setShown(optional, false);
    Box* box = column(8, {block(10, 10), error, optional, new Reveal(block(10, 50)), nullptr, block(10, 10)});
    ui.show(column(0, {box}));
    // Just the two outer blocks and one gap: 10 + 8 + 10. The empty label, the hidden block, the
    // shut reveal and the null entry add nothing, not even a gap.
    EXPECT_EQ(box->height(), 28);

    error->setText("x");
    setShown(optional, true);
    // Each child that has come back adds its height and one gap of 8.
    EXPECT_EQ(heightFor(box->parentWidget(), 100), 28 + 8 + type::kBody.linePixels() + 8 + 30);
}

TEST_F(Layout, ALongTextNeverPushesItsNeighboursOutOfTheWindow)
{
    // One word with no blank to break at, the hardest case for both labels.
    const QString endless(400, u'W');
    Label* cut = label(endless)->lines(1);
    Label* wrapped = label(endless);
    QWidget* trailing = block(50, 10);
    ui.show(scrolling(column(0, {row(8, {cut, trailing}), wrapped})));

    // QRect::right() is the last pixel inside, hence the + 1.
    EXPECT_EQ(trailing->geometry().right() + 1, UiDriver::kNarrow.width());
    EXPECT_EQ(cut->height(), type::kBody.linePixels());
    EXPECT_GT(wrapped->height(), 10 * cut->height());
}

TEST_F(Layout, WrapStartsANewRunWhenTheNextChildDoesNotFit)
{
    QWidget* last = block(60, 20);
    // Two blocks take 60 + 8 + 60 = 128. The third would need 196 and only 195 are there, so it
    // starts a run below the 30 high one, at 30 + 8 = 38. Aligned to the end it stands at 195 - 60
    // = 135.
    ui.show(column(0, {withWidth(wrap(8, {block(60, 20), block(60, 30), last})->justify(Align::end), 195)}));
    EXPECT_EQ(last->pos(), QPoint(135, 38));
}

TEST_F(Layout, TwoPaneRowStacksWhenTheLeadWouldBeTooNarrow)
{
    const struct {
        int width, minLead;
        // Side by side the trailing block ends at the right edge and is centred on the lead: 300 -
        // 50 = 250 and (40 - 20) / 2 = 10. Stacked it starts at the left, 6 below the lead, at 46.
        // A width of 180 stacks although 130 would remain beside the block, so the space between
        // the two counts too.
        QPoint trailingAt;
    } cases[] = {{300, 100, {250, 10}}, {186, 100, {136, 10}}, {180, 100, {0, 46}}, {300, 260, {0, 46}}};
    for (const auto& [width, minLead, trailingAt] : cases) {
        QWidget* trailing = block(50, 20);
        ui.show(column(0, {withWidth(new TwoPaneRow(withHeight(new QWidget, 40), trailing, minLead), width)}));
        EXPECT_EQ(trailing->pos(), trailingAt) << width << " " << minLead;
    }
}

TEST_F(Layout, RevealGrowsInsideAScrollAreaAndHidesItsContentWhenShut)
{
    auto* reveal = new Reveal(named(block(10, 1000), "details"));
    const ScrollArea* area = ui.show(scrolling(column(0, {reveal})));
    EXPECT_FALSE(ui.has("details"));

    reveal->setOpen(true);
    // Still in the middle of the animation, so the height lies between shut and open.
    ui.advance(50ms);
    EXPECT_GT(reveal->height(), 0);
    EXPECT_LT(reveal->height(), 1000);
    ui.advance(300ms);
    // The scroll range has to follow the growth, or the end of the details could not be reached.
    EXPECT_EQ(area->maxOffset(), 1000 - area->height());

    reveal->setOpen(false);
    ui.advance(300ms);
    EXPECT_FALSE(ui.has("details"));
}

TEST(PopupPlacement, StaysInsideTheWindow)
{
    const QSize popup(40, 20);
    const QSize window(400, 300);
    // Left of the anchor with 8 between, centred on its height: 200 - 8 - 40 = 152 and 100 + (30 -
    // 20) / 2 = 105.
    EXPECT_EQ(placePopup({{200, 100, 30, 30}, popup, window}), QPoint(152, 105));
    // On the left it would start at 45 - 48 = -3, so it goes below, 6 under the anchor: 100 + 30 +
    // 6 = 136.
    EXPECT_EQ(placePopup({{45, 100, 30, 30}, popup, window}), QPoint(45, 136));
    // Pushed back to 4 from the window's edges: 400 - 40 - 4 = 356 and 300 - 20 - 4 = 276.
    EXPECT_EQ(popupOffset({{390, 280, 10, 10}, popup, window}, 16), QPoint(356, 276));
    // A popup larger than the window cannot fit, so its top left corner is what stays visible.
    EXPECT_EQ(popupOffset({{0, 0, 10, 10}, {500, 500}, window}, 0), QPoint(4, 4));
}

/// Rows known by text whose heights are known only once they exist: "r7" is 20 + 7 % 3 * 30 high.
class MeasuredRows : public KeyedColumn {
public:
    explicit MeasuredRows(const QStringList& keys) : KeyedColumn(4, {.spares = false, .ends = false}) { setKeys(keys); }

private:
    QWidget* makeRow(qsizetype index) override
    {
        const QString& key = keys()[index];
        return named(withHeight(new QWidget, 20 + key.mid(1).toInt() % 3 * 30), key);
    }
    void bindRow(QWidget*, qsizetype) override {}
};

TEST_F(Layout, AWindowedColumnPlacesTheRowsItMeasuresEndToEndWhereverTheViewIs)
{
    QStringList keys;
    for (int n = 0; n < 300; ++n)
        keys.append(QString("r%1").arg(n));
    keys.append("r0");  // Listed twice, made once.
    auto* rows = new MeasuredRows(keys);
    ScrollArea* area = ui.show(scrolling(rows));
    // The visible rows sorted by their top, because findChildren() does not promise the order on
    // screen.
    const auto placed = [rows] {
        std::map<int, QWidget*> byTop;
        for (QWidget* row : rows->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (row->isVisibleTo(rows))
                byTop[row->y()] = row;
        }
        return byTop;
    };
    for (const double offset : {0.0, area->maxOffset() / 2, area->maxOffset()}) {
        area->scrollTo(offset);
        ui.settle();
        const auto byTop = placed();
        // Some rows but far from all 300, so the column creates just those around the view.
        ASSERT_TRUE(byTop.size() > 3 && byTop.size() < 40) << byTop.size();
        // Rows out of view count as high as those of their kind were, so those in view lie end to end.
        int first = byTop.begin()->second->objectName().mid(1).toInt();
        int top = byTop.begin()->first;
        for (const auto& [y, row] : byTop) {
            EXPECT_EQ(row->objectName(), QString("r%1").arg(first)) << offset;
            EXPECT_EQ(y, top) << row->objectName().toStdString();
            top += row->height() + 4;
            ++first;
        }
    }
    // Once the rows at the end have been measured, the last one ends the column.
    area->scrollTo(area->maxOffset());
    ui.settle();
    // The repeated "r0" at the end of the keys makes no row, so "r299" is the last one.
    const QWidget* last = rows->findChild<QWidget*>("r299");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->geometry().bottom() + 1, rows->height());
}

/// Rows 30 high that count how often the column asks for their heights.
class CountedRows : public WindowedColumn {
public:
    explicit CountedRows(int count) : WindowedColumn(0), count_(count) {}

    // Mutable because heightAt() is const and still has to count.
    mutable int measured = 0;

private:
    qsizetype rowCount() const override { return count_; }
    // Ids are the index plus one, so row 0 has id 1 and 0 belongs to no row; indexOf() turns this
    // round and gives -1 for an id outside 1 to count.
    Id idAt(qsizetype index) const override { return Id(index) + 1; }
    qsizetype indexOf(Id id) const override { return id >= 1 && id <= Id(count_) ? qsizetype(id) - 1 : -1; }
    int heightAt(qsizetype index, int width) const override
    {
        ++measured;
        return WindowedColumn::heightAt(index, width);
    }
    QWidget* makeRow(qsizetype) override { return withHeight(new QWidget, 30); }
    void bindRow(QWidget*, qsizetype) override {}

    int count_;
};

TEST_F(Layout, AWindowedColumnScrolledStepByStepMeasuresTheRowsNearTheViewAndNoOthers)
{
    auto* rows = new CountedRows(5000);
    ScrollArea* area = ui.show(scrolling(rows));
    ui.settle();
    // Forgets what the first layout measured, so only the scrolling counts.
    rows->measured = 0;
    // In every step rows come into view and others leave it, but none changes its height.
    for (int step = 1; step <= 20; ++step) {
        area->scrollTo(step * 40);
        ui.settle();
    }
    // A single pass over all rows would already reach 5000, so no step may measure the whole list.
    EXPECT_LT(rows->measured, 5000);
}

TEST_F(Layout, AWindowedColumnGoesWithTheFocusInOneOfItsRows)
{
    class FocusableRows : public CountedRows {
    public:
        using CountedRows::CountedRows;

    private:
        // Buttons, because a plain QWidget does not take the focus by Tab or click and could not
        // stand for a row in use.
        QWidget* makeRow(qsizetype) override { return withHeight(new QPushButton("Row"), 30); }
    };
    auto* rows = new FocusableRows(100);
    ScrollArea* area = ui.show(scrolling(rows));
    ui.settle();
    auto* row = rows->findChild<QPushButton*>();
    ASSERT_TRUE(row);
    row->setFocus();
    ui.settle();
    // Without the focus in a row the deletion below would test nothing.
    ASSERT_TRUE(row->hasFocus());
    delete area;  // Its rows lose the focus as they go, when the list that made them is gone.
    // Runs whatever the lost focus has queued; the test passes if nothing reaches the deleted
    // column.
    ui.settle();
}

}  // namespace
}  // namespace kivo::ui
