/*
 * Animates a spinner and two progress views that share one base. setProgress chooses between two
 * modes: a known progress drives `fill_`, and without one `sweep_` repeats. The subclasses ask
 * filledPart for the stretch to paint in each frame and needn't know the mode to place it.
 */
#include "app/ui/kit/progress.h"

#include "app/ui/kit/display.h"
#include "app/ui/kit/label.h"
#include "app/ui/kit/layout.h"
#include "app/ui/kit/paint.h"
#include "app/ui/kit/pictures.h"

#include <algorithm>

namespace kivo::ui {

Spinner::Spinner(int size, const QColor& color) : color_(color), spin_(this, 1400ms)
{
    setFixedSize(size, size);
    spin_.repeat();
}

void Spinner::paintEvent(QPaintEvent*)
{
    Painter(this).drawSpinner(rect(), color_, std::max(2.0, width() / 10.0), spin_.value());
}

ProgressView::ProgressView(const QColor& color, int height)
    : color_(this, 200ms, color), fill_(this, 250ms, curve::kLinear), sweep_(this, 1500ms)
{
    setFixedHeight(height);
    sweep_.repeat();
}

void ProgressView::setProgress(std::optional<double> progress)
{
    // A repeated value must not start the running animation again.
    if (progress == progress_)
        return;
    progress_ = progress;
    if (progress) {
        sweep_.stop();
        fill_.animateTo(std::clamp(*progress, 0.0, 1.0));
    } else {
        sweep_.repeat();
        // The next known progress then grows from the start of the track.
        fill_.jumpTo(0);
    }
    // Comes after `progress_` is stored, because ProgressPill reads it back for its percentage.
    progressChanged();
    update();
}

QRectF ProgressView::filledPart(const QRectF& track) const
{
    const double phase = reducedMotion() ? 0.5 : sweep_.value();
    // The front of the line moves during the first three quarters of a cycle and its tail during
    // the last three. At phase 0.1 the tail's input is -0.2, so the curve has to stay at 0 there.
    // Reduced motion holds the line at the middle of the cycle.
    const double from = progress_ ? 0 : curve::kEaseInOut((phase - 0.25) / 0.75);
    const double to = progress_ ? fill_.value() : curve::kEaseInOut(phase / 0.75);
    return {track.x() + from * track.width(), track.y(), (to - from) * track.width(), track.height()};
}

void ProgressBar::paintEvent(QPaintEvent*)
{
    Painter painter(this);
    painter.fillRounded(rect(), radius::kRound, alpha(color(), 0.16));
    painter.fillRounded(filledPart(rect()), radius::kRound, color());
}

// The ui:: prefix is needed since the parameters hide the functions `icon` and `label`.
ProgressPill::ProgressPill(const QColor& color, Icon icon, Text label)
    : ProgressView(color, 40),
      icon_(ui::icon(icon)),
      label_(ui::label(std::move(label), type::kLabel.bold())),
      percent_(ui::label({}, type::kLabel.bold()))
{
    setOnlyChild(this, row(8, {icon_, expanded(label_->lines(1)), percent_})->pad(12, 0));
}

void ProgressPill::setContent(Icon icon, Text label)
{
    icon_->setIcon(icon);
    label_->setText(std::move(label));
}

void ProgressPill::progressChanged()
{
    percent_->setText(progress() ? QString::number(qRound(100 * *progress())) + '%' : QString());
}

void ProgressPill::paintEvent(QPaintEvent*)
{
    Painter painter(this);
    painter.drawSurface(rect(), surface::tinted(color(), 0.1, 0.45));

    // Without a known progress only a strip of 3 pixels at the bottom is used.
    const QRectF part = filledPart(progress() ? rect() : QRect(0, height() - 3, width(), 3));
    QLinearGradient gradient(part.topLeft(), part.topRight());
    gradient.setStops({{0, alpha(color(), 0.3)}, {1, alpha(color(), 0.55)}});
    // The whole pill is filled under this clip, so its corners stay round while the front of the
    // fill is a straight edge.
    painter.setClipRect(part);
    painter.fillRounded(rect(), radius::kControl, progress() ? QBrush(gradient) : QBrush(color()));
}

}  // namespace kivo::ui
