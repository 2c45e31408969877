/*
 * Paints a ping as a figure, or as moving bars while it is measured. A new state restarts the
 * fade, and until it ends the previous state is painted beneath the new one with the remaining
 * opacity. Figures come from a picture cache, and the label wraps one readout in a widget that
 * takes its size from it.
 */
#include "app/ui/main/servers/ping_label.h"

#include "app/core/i18n.h"
#include "app/ui/kit/kit.h"

namespace kivo::ui {
namespace {

constexpr TextStyle kStyle = type::kTiny.semibold();
constexpr int kShimmersUpTo = 50;

QColor colorOf(std::optional<int> ping)
{
    if (!ping)
        return alpha(color::kMuted, 0.6);
    // The limits belong to the better class: 150 is good, 151 to 300 fair, 301 and more poor.
    return *ping <= 150 ? color::kPingGood : *ping <= 300 ? color::kPingFair : color::kPingPoor;
}

/// Cached, since a list shows hundreds of them in every frame.
QPixmap figureOf(const PingState& state, double ratio)
{
    const QString text = state.text();
    // The key needs no colour, because the text contains the ping that decides it. The ratio is
    // part of it since the picture is made for one pixel density.
    return cachedPicture(QString("ping %1 ").arg(ratio) + text, [&] {
        const QRect area(0, 0, kStyle.widthOf(text), kPingBarsSize.height());
        QPixmap picture = clearPicture(area.size(), ratio);
        Painter(&picture).drawLabel(area, text, kStyle.in(colorOf(state.ping)));
        return picture;
    });
}

PingState normalized(PingState state)
{
    // Drops an old figure while measuring, so {80, true} and {120, true} are equal and setState
    // doesn't restart the fade and the bars.
    return state.measuring ? PingState{std::nullopt, true} : state;
}

}  // namespace

QString PingState::text() const
{
    if (measuring)
        return {};
    return ping ? i18n::trArgs("{n} мс", {{"n", *ping}}) : i18n::tr("н/д");
}

PingReadout::PingReadout(QWidget* owner, PingState state)
    : owner_(owner),
      state_(normalized(state)),
      fade_(owner, 220ms, curve::kEaseOutCubic, 1),
      bars_(owner, kPingBarsCycle),
      shimmer_(owner, kShimmerCycle)
{
    if (state.measuring)
        bars_.repeat();
    shimmerIfFast();
}

void PingReadout::setState(PingState state)
{
    state = normalized(state);
    if (state == state_)
        return;
    previous_ = std::exchange(state_, state);
    fade_.jumpTo(0);
    fade_.animateTo(1);

    if (state.measuring)
        bars_.repeat();
    else
        bars_.stop();
    shimmerIfFast();
}

/// Two sweeps, which wait for the owner to come on screen.
void PingReadout::shimmerIfFast()
{
    // A ping of 50 still shimmers, 51 doesn't. Any other state stops a sweep left over from the
    // last one.
    if (state_.ping && *state_.ping <= kShimmersUpTo && !reducedMotion())
        shimmer_.play(2);
    else
        shimmer_.stop();
}

int PingReadout::width() const
{
    if (state_.measuring)
        return kPingBarsSize.width();
    // Measured on the same picture that is painted, in logical pixels, so that layout and drawing
    // agree on any screen.
    return qRound(figureOf(state_, owner_->devicePixelRatioF()).deviceIndependentSize().width());
}

void PingReadout::paint(Painter& painter, const QRectF& rect)
{
    if (fade_.value() < 1)
        paintState(painter, rect, previous_, 1 - fade_.value());
    paintState(painter, rect, state_, fade_.value());
}

void PingReadout::paintState(Painter& painter, const QRectF& rect, const PingState& state, double opacity)
{
    const double before = painter.opacity();
    // Multiplied, so that an opacity already set on the painter still applies.
    painter.setOpacity(before * opacity);
    if (state.measuring) {
        drawPingBars(painter, rect.adjusted(rect.width() - kPingBarsSize.width(), 0, 0, 0), color::kMuted,
                     bars_.value());
    } else {
        QPixmap figure = figureOf(state, owner_->devicePixelRatioF());
        QSizeF size = figure.deviceIndependentSize();
        // The previous state always differs from the current one during a fade, so this comparison
        // lets only the new figure shimmer.
        if (shimmer_.running() && state == state_)
            applyShimmer(figure, shimmer_.value());
        const bool fits = size.width() <= rect.width();
        // Shrinks but never enlarges: a figure 40 wide in a space of 30 is scaled by 0.75.
        size *= std::min(1.0, rect.width() / size.width());
        const QPointF corner(rect.right() - size.width(), rect.center().y() - size.height() / 2);
        if (fits)
            painter.drawUnscaled(corner, figure);
        else
            painter.drawPixmap(QRectF(corner, size), figure, figure.rect());
    }
    painter.setOpacity(before);
}

PingLabel::PingLabel()
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    text_.set([this] { return readout_.state().text(); });
}

void PingLabel::setPing(std::optional<int> ping, bool measuring)
{
    readout_.setState({ping, measuring});
    // Comes after setState, since the function reads the readout's new state.
    text_.set([this] { return readout_.state().text(); });
}

QSize PingLabel::sizeHint() const
{
    return {readout_.width(), kPingBarsSize.height()};
}

void PingLabel::paintEvent(QPaintEvent*)
{
    Painter painter(this);
    readout_.paint(painter, rect());
}

}  // namespace kivo::ui
