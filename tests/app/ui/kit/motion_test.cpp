/*
 * Checks motion in simulated time: a test puts widgets into the fixture's window, moves time on
 * with ui.advance() and reads the values, effects or pixels reached by then. Callbacks made by
 * counting() add to the fixture's taps, so a check on taps tells how often something ran. Reduced
 * motion and the window's visibility are set on the shared display(), which the animations obey.
 */
#include "tests/app/ui/kit/kit_test.h"

#include <QGraphicsEffect>
#include <QPaintEngine>

#include <numeric>

namespace kivo::ui {
namespace {

using Moving = KitTest;

TEST_F(Moving, AnEndlessAnimationRunsOnlyWhileItCanBeSeen)
{
    QWidget* owner = ui.show(new QWidget);
    Animation animation(owner, 1s);
    animation.onFrame = counting();
    animation.repeat();
    const std::function<void(bool)> obstacles[] = {[&](bool on) { owner->setVisible(!on); },
                                                   [](bool on) { display().setWindowVisible(!on); },
                                                   [](bool on) { display().setReducedMotion(on); }};
    // Each obstacle is lifted before the next is tried, so that one at a time holds the animation
    // up. Nothing restarts it: it has to resume by itself, and 160 ms at a frame every 16 ms make
    // 10 taps.
    for (const auto& obstacle : obstacles) {
        taps = 0;
        obstacle(true);
        ui.advance(1s);
        EXPECT_EQ(taps, 0);
        obstacle(false);
        ui.advance(160ms);
        EXPECT_EQ(taps, 10);
    }
}

TEST_F(Moving, ATweenEasesOrJumpsWithReducedMotion)
{
    Tween tween(ui.show(new QWidget), 160ms, curve::kEaseOutCubic);
    tween.animateTo(100);
    ui.advance(80ms);
    // Half the duration has passed: ease-out cubic gives 1 - 0.5 * 0.5 * 0.5 = 0.875 of the way
    // from 0 to 100.
    EXPECT_NEAR(tween.value(), 87.5, 0.1);
    display().setReducedMotion(true);
    tween.animateTo(-5);
    EXPECT_EQ(tween.value(), -5);
}

TEST_F(Moving, AnAnimationFinishesItsCycleOnce)
{
    Animation turn(ui.show(new QWidget), 1s);
    turn.onDone = counting();
    turn.repeat();
    ui.advance(2500ms);
    // At 2500 ms the third cycle is half done, so 500 ms remain: after 400 ms it still runs, and
    // by the end onDone has been called once and the value rests at 1.
    turn.finishCycle();
    ui.advance(400ms);
    EXPECT_TRUE(turn.running());
    ui.advance(5s);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(turn.value(), 1);
}

TEST_F(Moving, APulseFollowsItsTargetAndEndsAfterTwoCyclesOrWithIt)
{
    ui.show(column(0, {named(block(50, 50), "removed"), named(block(50, 50), "kept")}));
    const QPointer orphan = new PulseRing(ui.find("removed"));
    const QPointer ring = new PulseRing(ui.find("kept"));
    delete ui.find("removed");
    // Two cycles of 1100 ms last 2200 ms, so the ring still stands at 2100 ms and is gone at 2300
    // ms.
    ui.advance(2100ms);
    EXPECT_FALSE(orphan);
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->geometry().center(), ui.find("kept")->geometry().center());
    ui.advance(200ms);
    EXPECT_FALSE(ring);
}

// The ring is copied from pictures made once: it must look as if drawn at each strength, around the tile only.
TEST_F(Moving, APulseBordersItsTargetAndGlowsOutsideItAtItsStrength)
{
    ui.show(padded({40, 40, 40, 40}, named(block(120, 60), "tile"))->align(Align::start));
    const QWidget* tile = ui.find("tile");
    const QImage before = ui.window().grab().toImage();
    const double scale = before.devicePixelRatio();
    const QPoint top = tile->mapTo(&ui.window(), QPoint(60, 0));
    const auto pixel = [&](const QImage& image, QPoint at) { return image.pixelColor(QPointF(at * scale).toPoint()); };
    // How far the colour there has gone from the page's towards the accent.
    const auto accentShare = [&](const QImage& image, QPoint at) {
        // With a page at red 250 and an accent at red 50, a pixel at 150 gives (150 - 250) / (50 -
        // 250) = 0.5. The share has a meaning only where the two reds differ.
        return double(pixel(image, at).red() - pixel(before, at).red()) /
               (color::kAccent.red() - pixel(before, at).red());
    };

    new PulseRing(ui.find("tile"));
    ui.advance(183ms);  // A sixth of the cycle: half the strength.
    const QImage half = ui.window().grab().toImage();
    ui.advance(367ms);  // The middle: the whole strength.
    const QImage whole = ui.window().grab().toImage();

    EXPECT_NEAR(accentShare(half, top), 0.45, 0.05);
    EXPECT_NEAR(accentShare(whole, top), 0.9, 0.05);
    EXPECT_GT(accentShare(whole, top - QPoint(0, 4)), 0.2);  // The glow, just outside.
    EXPECT_GT(accentShare(whole, top - QPoint(0, 4)), accentShare(half, top - QPoint(0, 4)));
    EXPECT_EQ(pixel(whole, top + QPoint(0, 20)), pixel(before, top + QPoint(0, 20)));  // Nothing over the tile.
    EXPECT_EQ(pixel(whole, top - QPoint(0, 36)), pixel(before, top - QPoint(0, 36)));  // Nor beyond the glow.
}

/// An image that takes note of the rows of every picture copied onto it, and paints nothing.
class CopyingDevice : public QImage {
public:
    explicit CopyingDevice(QSize size) : QImage(size, QImage::Format_ARGB32_Premultiplied) {}

    QPaintEngine* paintEngine() const override { return &engine_; }
    const QList<int>& rowsCopied() const { return engine_.rows; }

private:
    struct Engine : QPaintEngine {
        // Claiming every feature keeps QPainter from emulating a missing one, which could change
        // the calls that arrive here.
        Engine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF& source) override
        {
            // The source rectangle is in the picture's own pixels, hence the device pixel ratio in
            // the sum that the test expects.
            rows.append(qRound(source.height()));
        }
        Type type() const override { return User; }
        QList<int> rows;
    };
    mutable Engine engine_;
};

// Qt blends a copy of more than 95 rows on its thread pool, in parts that the painting thread waits for, and under
// Wine the waits took longer than the blends: a list scrolling past the rings missed its frames.
TEST_F(Moving, APulseIsCopiedInBandsThatQtBlendsOnThePaintingThread)
{
    ui.show(padded({40, 40, 40, 40}, named(block(300, 120), "tile"))->align(Align::start));
    auto* ring = new PulseRing(ui.find("tile"));
    ui.advance(400ms);
    CopyingDevice device(ring->size());
    ring->render(&device);

    const QList<int>& rows = device.rowsCopied();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_LE(std::ranges::max(rows), 64);
    // The bands have to add up to the ring's whole height: a gap would make the sum smaller, a row
    // copied twice larger.
    EXPECT_EQ(std::accumulate(rows.begin(), rows.end(), 0), qRound(ring->height() * ring->devicePixelRatioF()));
}

TEST_F(Moving, EffectsRemoveThemselves)
{
    Label* text = ui.show(label("12 ms"));
    fadeIn(text, 4800ms);
    new ImageSnapshot(text, {}, snapshot(text).copy(0, 0, 100, 40), counting());
    ui.advance(4700ms);
    EXPECT_NE(text->graphicsEffect(), nullptr);
    ui.advance(200ms);
    EXPECT_EQ(text->graphicsEffect(), nullptr);
    EXPECT_EQ(taps, 1);

    crossFade(text);
    ui.advance(300ms);
    EXPECT_EQ(text->parentWidget()->findChildren<QWidget*>(), QWidgetList{text});
    EXPECT_EQ(text->graphicsEffect(), nullptr);
}

TEST_F(Moving, ADissolveSweepsFromRightToLeft)
{
    DissolveEffect effect(QPixmap(100, 40));
    // Cells of 3 px cover 100 x 40 in 34 columns and 14 rows; the last column starts at 99 and is
    // 1 px wide. Halfway, the last cell left comes from further left, so the right edge goes
    // first.
    EXPECT_EQ(effect.cellsAt(0).size(), 34u * 14);
    EXPECT_EQ(effect.cellsAt(0).back().width, 1);
    EXPECT_EQ(effect.cellsAt(0.5).front().x, 1.5);
    EXPECT_LT(effect.cellsAt(0.5).back().sourceLeft, 99);
    EXPECT_TRUE(effect.cellsAt(1).empty());
}

TEST_F(Moving, WheelStepsAddUpAndArriveSmoothlyUnlessMotionIsReduced)
{
    const ScrollArea* area = ui.show(scrolling(block(100, 5000)));
    ui.wheel({50, 50}, 1);
    ui.advance(16ms);
    EXPECT_NEAR(area->offset(), 19.2, 0.1);
    // The second step comes while the first is still under way at about 19 px, and the goal
    // becomes 200 rather than 119: steps add to the goal, not to the place reached.
    ui.wheel({50, 50}, 1);
    ui.advance(1s);
    EXPECT_NEAR(area->offset(), 200, 1e-6);

    display().setReducedMotion(true);
    ui.wheel({50, 50}, -1);
    EXPECT_NEAR(area->offset(), 100, 1e-6);
}

TEST_F(Moving, AFadedEdgeShowsOnlyWhileMoreLiesBelow)
{
    ScrollArea* area = ui.show(scrolling(block(100, 5000))->fadeBottomEdge());
    const QGraphicsEffect* fade = area->content()->graphicsEffect();
    ASSERT_TRUE(fade);
    EXPECT_TRUE(fade->isEnabled());
    area->scrollTo(area->maxOffset());
    ui.advance(16ms);
    EXPECT_FALSE(fade->isEnabled());
    area->scrollTo(0);
    ui.advance(16ms);
    EXPECT_TRUE(fade->isEnabled());
}

TEST_F(Moving, RefreshesCoalesceAndWaitForTheScreen)
{
    QObject model;
    const auto change = [&] { model.setObjectName(model.objectName() + "x"); };
    Label* banner = label("banner");
    keepFresh(banner, [&] {
        ++taps;
        setShown(banner, model.objectName().size() > 2);
    }).on(model, &QObject::objectNameChanged);
    QWidget* page = ui.show(column(0, {banner}));

    change();
    change();
    EXPECT_FALSE(ui.shows("banner"));
    // The refresh ran once before the changes, and the two together add one more. It ran although
    // the banner had hidden itself: what holds it back is the page or the window being out of
    // sight.
    EXPECT_EQ(taps, 2);

    page->hide();
    change();
    ui.settle();
    EXPECT_EQ(taps, 2);
    // The third letter came while the page was hidden; showing the page runs the refresh still
    // owed, which now finds the name long enough.
    page->show();
    EXPECT_TRUE(ui.shows("banner"));

    display().setWindowVisible(false);
    change();
    ui.settle();
    EXPECT_EQ(taps, 3);
    display().setWindowVisible(true);
    EXPECT_EQ(taps, 4);
}

}  // namespace
}  // namespace kivo::ui
