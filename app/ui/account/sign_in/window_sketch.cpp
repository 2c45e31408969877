/*
 * Paints a schematic main window, blurs it and keeps the result as a pixmap. paintEvent drives it
 * all: when the wanted width changes it runs sketch and then blurred, and otherwise it only draws
 * the kept picture. sketch lays out the rows at fixed heights, and the draw functions fill them.
 */
#include "app/ui/account/sign_in/window_sketch.h"

#include "app/ui/kit/kit.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>

namespace kivo::ui {
namespace {

constexpr int kMaxWidth = 460;
constexpr int kHeight = 880;
constexpr int kMargin = 12;
constexpr int kGap = 8;
constexpr double kBlurRadius = 12;  // Twice the deviation.

/// One of three equal cells side by side.
QRectF third(const QRectF& row, int index)
{
    // For a picture 484 wide the row is 460, so a cell is (460 - 16) / 3 = 148 wide and the cells
    // start at 12, 168 and 324.
    const double width = (row.width() - 2 * kGap) / 3;
    return {row.left() + index * (width + kGap), row.top(), width, row.height()};
}

void drawBar(Painter& painter, const QRectF& rect, const QColor& color = alpha(color::kMuted, 0.5))
{
    painter.fillRounded(rect, radius::kRound, color);
}

void drawTabs(Painter& painter, const QRectF& row)
{
    for (int index = 0; index < 3; ++index)
        drawBar(painter, third(row, index), index == 0 ? alpha(color::kAccent, 0.55) : color::kRaised);
}

void drawGauges(Painter& painter, const QRectF& row)
{
    int index = 0;
    for (const double filled : {0.8, 1.0, 0.4}) {
        const QRectF card = third(row, index++);
        const QRectF inside = card.adjusted(12, 12, -12, -12);
        // Offsets count from the padded top. A card 70 high leaves 46 inside, which the lowest bar
        // fills exactly: 40 + 6.
        const auto line = [&](double top, double share, double height) {
            return QRectF(inside.left(), inside.top() + top, share * inside.width(), height);
        };
        painter.drawSurface(card, surface::kTile);
        drawBar(painter, line(0, 0.5, 8));
        drawBar(painter, line(16, 0.8, 12));
        // The full-width track comes first, and the filled share is painted over it.
        drawBar(painter, line(40, 1, 6), color::kOutline);
        drawBar(painter, line(40, filled, 6), color::kAccent);
    }
}

void drawPowerButton(Painter& painter, const QRectF& row)
{
    const QRectF button = centeredSquare(row, row.height());
    // Drawn before the surface, which then covers the middle of the glow.
    painter.drawGlow(button, button.width() / 2, {alpha(color::kAccent, 0.45), 32});
    painter.drawSurface(button, {color::kSurface, color::kAccent, radius::kRound, 4});
    painter.drawIcon(centeredSquare(button, 64), Icon::powerSettingsNew, color::kAccent);
}

void drawServer(Painter& painter, const QRectF& row, int index)
{
    const double middle = row.center().y();
    painter.drawSurface(row, surface::kTile);
    drawBar(painter, {row.left() + 14, middle - 9, 18, 18}, color::kSeries[size_t(index) % color::kSeries.size()]);
    // The remainder is taken before the sum, so name bars differ in width but stay from 90 to 159:
    // 90, 127, 94, 131 for the first four rows.
    drawBar(painter, {row.left() + 44, middle - 5, 90.0 + index * 37 % 70, 10});
    drawBar(painter, {row.right() - 50, middle - 4, 36, 8}, alpha(color::kSuccess, 0.6));
}

QPixmap clearPicture(QSize size)
{
    QPixmap picture(size);
    // A new QPixmap has undefined content, so it is cleared before anything is painted on it.
    picture.fill(color::kClear);
    return picture;
}

QPixmap sketch(int width)
{
    QPixmap picture = clearPicture({width, kHeight});
    Painter painter(&picture);
    const auto row = [width](int top, int height) { return QRectF(kMargin, top, width - 2 * kMargin, height); };
    drawTabs(painter, row(16, 36));
    drawGauges(painter, row(64, 70));
    drawPowerButton(painter, row(166, 150));
    // Rows are 56 apart: the first starts at 348 and the ninth at 796, ending at 844, within
    // kHeight.
    for (int index = 0; index < 9; ++index)
        drawServer(painter, row(348 + index * (48 + kGap), 48), index);
    return picture;
}

QPixmap blurred(const QPixmap& sharp)
{
    auto* blur = new QGraphicsBlurEffect;
    blur->setBlurRadius(kBlurRadius);
    blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
    QGraphicsScene scene;
    // The item takes ownership of the effect and the scene owns the item, so both go with the
    // local scene.
    scene.addPixmap(sharp)->setGraphicsEffect(blur);

    QPixmap picture = clearPicture(sharp.size());
    Painter painter(&picture);
    // Equal source and target rectangles keep the scale at 1:1 and cut off blur beyond the
    // picture's edges.
    scene.render(&painter, sharp.rect(), sharp.rect());
    return picture;
}

}  // namespace

// The picture is at most 460 + 2 * 12 = 484 wide; in a widget 900 wide it is drawn at x = 208. Its
// height is fixed, so comparing widths is enough, and the empty pixmap of a new widget has width
// 0, which makes the first paint build it.
void WindowSketch::paintEvent(QPaintEvent*)
{
    // In logical pixels on every display: a blur has no detail to lose.
    if (const int wanted = std::min(width(), kMaxWidth + 2 * kMargin); picture_.width() != wanted)
        picture_ = blurred(sketch(wanted));

    Painter painter(this);
    painter.setOpacity(0.7);
    painter.drawPixmap((width() - picture_.width()) / 2, 0, picture_);
}

}  // namespace kivo::ui
