#include "app/ui/kit/status_views.h"

#include "app/core/i18n.h"
#include "app/ui/kit/display.h"
#include "app/ui/kit/label.h"
#include "app/ui/kit/paint.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace kivo::ui {
namespace {

using std::numbers::pi;

}  // namespace

double shakeOffset(double phase)
{
    return std::sin(6 * pi * phase) * 7 * (1 - phase);
}

double pingBarOpacity(int bar, double phase)
{
    const double lit = std::clamp((phase - 0.16 * bar) / 0.16, 0.0, 1.0);
    const double faded = std::clamp((phase - 0.78) / 0.22, 0.0, 1.0);
    return 0.22 + 0.7 * lit * (1 - faded);
}

int visibleDots(double phase)
{
    return int(4 * phase) % 4;
}

void drawPingBars(Painter& painter, const QRectF& rect, const QColor& color, double phase)
{
    for (int bar = 0; bar < 4; ++bar) {
        const double height = 4 + 3 * bar;
        painter.fillRounded({rect.left() + 2.5 + 5.5 * bar, rect.center().y() + 6.5 - height, 3, height}, 1.5,
                            alpha(color, pingBarOpacity(bar, reducedMotion() ? 0.7 : phase)));
    }
}

void applyShimmer(QPixmap& picture, double phase)
{
    constexpr QColor kBright(0xD6, 0xFF, 0xE6);
    const QRectF area(QPointF(), picture.deviceIndependentSize());
    const auto x = [&](double offset) { return area.center().x() + (4 * phase - 1.5 + offset) * area.width() / 2; };
    QLinearGradient gradient(x(-0.6), 0, x(0.6), 0);
    gradient.setStops({{0, color::kPingGood}, {0.5, kBright}, {1, color::kPingGood}});
    Painter tint(&picture);
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(area, gradient);
}

ErrorShakeBox::ErrorShakeBox(const QString& message)
    : label_(add(label({}, type::kBody.sized(13).in(color::kError))->lines(6)->centered())), shake_(this, 480ms)
{
    on(surface::tinted(color::kError, 0.1, 0.45))->pad(12, 10);
    shake_.onFrame = [this] {
        const QScopedValueRollback swing(swinging_, true);
        move(restingX_ + qRound(shakeOffset(shake_.value())), y());
    };
    setMessage(message);
}

void ErrorShakeBox::setMessage(const QString& message)
{
    setShown(this, !message.isEmpty());
    if (message != label_->text()) {
        const bool retold = i18n::retranslate(label_->text()) == message;  // The same message in another language.
        label_->setText(message);
        if (!retold)
            shake();
    }
}

void ErrorShakeBox::moveEvent(QMoveEvent*)
{
    if (!swinging_)
        restingX_ = x();
}

PulseRing::PulseRing(QWidget* target, double radius)
    : Decoration(target, Place::inFront), radius_(radius), pulse_(this, 1100ms)
{
    pulse_.onDone = [this] { deleteLater(); };
    pulse_.play(2);
}

/// A list that scrolls past new servers paints a ring around each of them in every frame. With the strength only the
/// opacity changes, and the glow's size, which takes few values: each is drawn once, into a picture that the frames
/// copy, as stroking the border and clipping the glow around the tile for each ring took longer than the frame.
///
/// Qt hands a blend of more than 95 rows to its thread pool, 64 rows a part, and waits for the parts. A ring takes a
/// row's height and twice the glow's reach, and under Wine those hand-offs cost more than the blend: a frame scrolling
/// past the rings took some 5 ms rather than 2, and up to 9 ms at the 95th percentile. So the picture is copied in
/// bands that stay on this thread.
void PulseRing::paintEvent(QPaintEvent*)
{
    const double strength = std::sin(pi * pulse_.value());
    const int blur = qRound(14 * strength + 6);
    const int spread = qRound(2 * strength + 1);
    const QRect target = targetRect();
    const double ratio = devicePixelRatioF();
    const QString key =
        QString::asprintf("pulse %d %d %g %d %d %g", target.width(), target.height(), radius_, blur, spread, ratio);
    const QPixmap picture = cachedPicture(key, [&] {
        QPixmap picture = clearPicture(size(), ratio);
        Painter painter(&picture);
        painter.strokeRounded(target, radius_, alpha(color::kAccent, 0.9), 1.5);
        QPainterPath outside = roundedPath(target, radius_);
        outside.addRect(rect());
        painter.setClipPath(outside);
        painter.drawGlow(target, radius_, {alpha(color::kAccent, 0.75), double(blur), double(spread)});
        return picture;
    });
    Painter painter(this);
    painter.setOpacity(strength);
    constexpr int kBand = 64;  // Of the picture's own rows, each copied to one of the screen's.
    for (int row = 0; row < picture.height(); row += kBand)
        painter.drawPixmap(QPointF(0, row / ratio), picture,
                           QRectF(0, row, picture.width(), std::min(kBand, picture.height() - row)));
}

SpinningSyncIcon::SpinningSyncIcon(int size) : turn_(this, 1100ms)
{
    setFixedSize(size, size);
}

void SpinningSyncIcon::setBusy(bool busy)
{
    if (std::exchange(busy_, busy) == busy)
        return;
    if (busy)
        turn_.repeat();
    else
        turn_.finishCycle();
    update();
}

void SpinningSyncIcon::paintEvent(QPaintEvent*)
{
    Painter(this).drawIcon(rect(), Icon::sync, busy_ ? color::kAccent : color::kText,
                           -360 * curve::kEaseInOut(turn_.value()));
}

DottedStatusText::DottedStatusText(Text text, const TextStyle& style) : style_(style), cycle_(this, 1400ms)
{
    setText(std::move(text));
    cycle_.onFrame = [this] {
        if (const int dots = visibleDots(cycle_.value()); std::exchange(dots_, dots) != dots)
            update();
    };
    cycle_.repeat();
}

QSize DottedStatusText::sizeHint() const
{
    return {style_.widthOf(text_.value() + "..."), style_.linePixels()};
}

void DottedStatusText::paintEvent(QPaintEvent*)
{
    const int left = std::max(0, (width() - sizeHint().width()) / 2);
    Painter(this).drawLabel(rect().adjusted(left, 0, 0, 0), text_.value() + QString(reducedMotion() ? 3 : dots_, '.'),
                            style_);
}

}  // namespace kivo::ui
