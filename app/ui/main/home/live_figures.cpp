/*
 * Formats and paints the status card's running figures. The connected time sets its own timer anew
 * at every tick, while a speed indicator follows the sampler's signal and holds new figures back
 * in take(). Both store what they show and paint from that, so a repaint does not move the figures
 * on.
 */
#include "app/ui/main/home/live_figures.h"

#include "app/core/i18n.h"
#include "app/ui/kit/kit.h"

namespace kivo::ui {
namespace {

constexpr TextStyle kTime = type::kLabel.bold().in(color::kSuccess);
constexpr TextStyle kNumber = type::kBody.semibold();
constexpr TextStyle kUnit = type::kTiny.muted();
constexpr int kArrow = 16;
constexpr int kNumberLeft = kArrow + 3;
constexpr int kUnitGap = 4;

}  // namespace

// A negative duration, as after the clock is set back, counts as zero, and parts of a second are
// cut off. 3725 seconds give 01:02:05, and 100 hours give 100:00:00.
QString formatConnectedTime(Duration elapsed)
{
    const qint64 seconds = std::max(elapsed, 0ms) / 1s;
    return QString::asprintf("%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

QString speedText(qint64 bytesPerSecond)
{
    constexpr qint64 kMegabit = 125'000;
    // Rounds to the nearest tenth in whole numbers. The choice of format uses the rounded value:
    // 12,493,750 bytes make 1000 tenths and are shown as "100", while one byte less makes 999 and
    // gives 99.9 with the local decimal sign.
    const qint64 tenths = (bytesPerSecond + kMegabit / 20) / (kMegabit / 10);
    return tenths >= 1000 ? QString::number((bytesPerSecond + kMegabit / 2) / kMegabit)
                          : i18n::localizeDecimal(QString("%1.%2").arg(tenths / 10).arg(tenths % 10));
}

ConnectedTimeLabel::ConnectedTimeLabel()
{
    setFixedHeight(kTime.linePixels());
    ticker_ = &keepFresh(this, [this] { tick(); });
}

void ConnectedTimeLabel::setConnectedAt(std::optional<Time> connectedAt)
{
    setShown(this, connectedAt.has_value());
    if (std::exchange(connectedAt_, connectedAt) != connectedAt) {
        // Without a start time tick() returns before it sets a period, so the old one has to be
        // ended here.
        ticker_->every(std::nullopt);
        tick();
    }
}

void ConnectedTimeLabel::tick()
{
    if (!connectedAt_)
        return;
    const Duration elapsed = now() - *connectedAt_;
    // The accessible name is also the text that paintEvent() draws, so it must be set before the
    // update.
    setAccessibleName(formatConnectedTime(elapsed));
    update();
    // Waits for the next full second: at 4.3 s elapsed that is 0.7 s. On an exact second it is 1
    // s, so the wait is never zero.
    ticker_->every(1s - elapsed % 1s);  // A plain period would drift and skip a second now and then.
}

void ConnectedTimeLabel::paintEvent(QPaintEvent*)
{
    Painter(this).drawLabel(rect(), accessibleName(), kTime);
}

SpeedIndicator::SpeedIndicator(const SpeedSampler& sampler, Direction direction) : direction_(direction)
{
    const bool download = direction == Direction::download;
    setObjectName(download ? "download speed" : "upload speed");
    keepFresh(this, [this, &sampler, download] {
        setAccessibleDescription(download ? i18n::tr("Скачивание") : i18n::tr("Отдача"));
        take(download ? sampler.downloadSpeed() : sampler.uploadSpeed());
    }).on(sampler, &SpeedSampler::graphChanged);
}

// A figure that comes within a second of the last change is dropped, not queued; a later signal
// brings a newer one. If 5 appears at 0 s, a 6 at 0.4 s is ignored and a 0 at 0.6 s is taken,
// which starts a new second.
void SpeedIndicator::take(qint64 speed)
{
    if (speed != shown_ && (speed == 0 || !isRecent(changedAt_, 1s))) {
        shown_ = speed;
        changedAt_ = now();
    }
    // Set even when the figure stays, so that the unit follows a change of language.
    text_.set(speedText(shown_) + ' ' + i18n::tr("Мбит/с"));
}

QSize SpeedIndicator::sizeHint() const
{
    // As wide as its longest usual figure, so that its neighbour stands still.
    const int number = std::max(kNumber.widthOf("00,0"), kNumber.widthOf(speedText(shown_)));
    return {kNumberLeft + number + kUnitGap + kUnit.widthOf(i18n::tr("Мбит/с")), kNumber.linePixels()};
}

void SpeedIndicator::paintEvent(QPaintEvent*)
{
    const QString number = speedText(shown_);
    // The unit's font is smaller, so when centred its baseline lies elsewhere than the number's.
    // Moving its rectangle by the difference puts both on one line.
    const int unitDrop = int(kNumber.baselineAround(height() / 2.0) - kUnit.baselineAround(height() / 2.0));
    Painter painter(this);
    painter.drawIcon(QRectF(0, 0, kArrow, height()),
                     direction_ == Direction::download ? Icon::arrowDownward : Icon::arrowUpward, color::kMuted);
    painter.drawLabel(rect().adjusted(kNumberLeft, 0, 0, 0), number, kNumber);
    painter.drawLabel(rect().adjusted(kNumberLeft + kNumber.widthOf(number) + kUnitGap, unitDrop, 0, unitDrop),
                      i18n::tr("Мбит/с"), kUnit);
}

}  // namespace kivo::ui
