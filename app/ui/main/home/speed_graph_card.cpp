/*
 * Draws the download and upload curves over a speed axis and a time axis. On a new sample or a
 * change of state, refresh picks a scale from the peaks in the window, lets the drawn top glide
 * towards it and traces the samples into polylines in pixels. The polylines are kept, and painting
 * only reads them, so whatever moves the mapping (time, size, top) has to retrace before it
 * repaints. A repaint is requested just for the curve area unless the axes or their labels change
 * too.
 */
#include "app/ui/main/home/speed_graph_card.h"

#include "app/ui/kit/kit.h"
#include "app/ui/main/home/speed_plot.h"

#include <QPaintEvent>

#include <algorithm>
#include <cmath>

namespace kivo::ui {
namespace {

constexpr QColor kDownload = color::kText;
constexpr QColor kUpload = color::kAccent;
constexpr TextStyle kAxis = type::kCaption.sized(10);

/// Whether no point has moved by half a pixel. What lies left of `left` is not seen.
bool looksAlike(const QList<QPolygonF>& one, const QList<QPolygonF>& other, double left)
{
    // Both x are clamped to the left edge first: with `left` at 30, points at 12 and 25 both count
    // as 30, and only their heights are compared.
    const auto close = [left](QPointF a, QPointF b) {
        return std::abs(std::max(a.x(), left) - std::max(b.x(), left)) < 0.5 && std::abs(a.y() - b.y()) < 0.5;
    };
    // Another number of lines, or of points in a line, also counts as a change.
    return std::ranges::equal(one, other, [&](auto& a, auto& b) { return std::ranges::equal(a, b, close); });
}

class SpeedChart : public QWidget {
public:
    SpeedChart(const Settings& settings, const SpeedSampler& sampler) : settings_(settings), sampler_(sampler)
    {
        setFixedHeight(112);
        glide_.onFrame = [this] { glideOn(); };
        // Sets a scale before the first paint: paintSpeedAxis steps by scale_.step, and with a
        // step of zero its loop would not end.
        rescale();
        // The first scale is taken as it is, without a glide up from zero.
        shownTop_ = scale_.top;
    }

    const SpeedScale& scale() const { return scale_; }

    void refresh()
    {
        const auto axes = std::pair(settings_.graphMinutes, i18n::uiLanguage());
        // The exchange returns the previous pair. Labels lie outside the curve area, so a new
        // window length or language needs a full repaint, which retrace does not ask for.
        if (std::exchange(axes_, axes) != axes)
            update();
        rescale();
        // A running glide needs no restart: each frame reads scale_.top again and turns to the new
        // target.
        if (shownTop_ != scale_.top && !glide_.running()) {
            // Restarts the clock, so that the idle time since the last glide does not count as one
            // long frame and make the top jump.
            sinceFrame_ = {};
            glide_.play();
            glideOn();
        }
        retrace();
    }

private:
    Duration window() const { return settings_.graphMinutes * 1min; }
    // Leaves 30 pixels on the left for the speed labels and 16 below for the minutes.
    QRect plotArea() const { return rect().adjusted(30, 6, 0, -16); }
    /// With room for the lines' thickness.
    QRect curveArea() const { return plotArea().adjusted(0, -1, 0, 2); }

    SpeedPlot plot() const
    {
        // The last value is the longest pause still drawn as one line, two and a half times
        // trafficMs but never under 2.5 seconds: 500 gives 2500 ms, 3000 gives 7500 ms.
        return {plotArea(), shownTop_, now(), window(), std::max(Duration(settings_.trafficMs), 1000ms) * 5 / 2};
    }

    void rescale()
    {
        const Time start = now() - window();
        // The larger of the two peaks sets one scale for both curves, so their heights can be
        // compared.
        scale_ = speedAxisScale(
            std::max(peakSince(sampler_.downloadSeries(), start), peakSince(sampler_.uploadSeries(), start)));
    }

    // Moves the drawn top by the time that has really passed, so the pace does not depend on the
    // frame rate.
    void glideOn()
    {
        constexpr double kTimeConstantMs = 200;
        const auto elapsed = double(std::exchange(sinceFrame_, {}).elapsed().count());
        // Here 37% of the distance is left after 200 ms: on the way from 10 to 20 Mbit/s, the top
        // then stands at about 16.3.
        shownTop_ = std::lerp(scale_.top, shownTop_, std::exp(-elapsed / kTimeConstantMs));
        // The exponential alone never arrives, so the last 0.2% is skipped and the frames stop.
        // With reduced motion this happens on the first call, the one refresh makes itself.
        if (reducedMotion() || std::abs(scale_.top - shownTop_) < 0.002 * scale_.top) {
            shownTop_ = scale_.top;
            glide_.stop();
        }
        retrace();
        // The grid lines and their labels move with the top, so the curve area alone is not
        // enough.
        update();
    }

    void retrace()
    {
        const SpeedPlot map = plot();
        const auto download = map.trace(sampler_.downloadSeries());
        const auto upload = map.trace(sampler_.uploadSeries());
        // On a skip the old polylines stay, so small shifts add up against what was last painted
        // and are drawn once they reach half a pixel.
        if (looksAlike(download, download_, map.area.left()) && looksAlike(upload, upload_, map.area.left()))
            return;
        download_ = download;
        upload_ = upload;
        update(curveArea());
    }

    // The kept polylines are in pixels and are wrong for any other size.
    void resizeEvent(QResizeEvent*) override { retrace(); }

    void paintEvent(QPaintEvent* event) override
    {
        // A repaint that stays inside the curve area, as after retrace, cannot touch the labels,
        // so their text is not drawn again.
        const bool withLabels = !curveArea().contains(event->rect());
        Painter painter(this);
        paintSpeedAxis(painter, withLabels);
        paintTimeAxis(painter, withLabels);
        // The first point of a line may lie left of the plot, and without the clip the line would
        // run over the speed labels.
        painter.setClipRect(curveArea());
        paintFill(painter);
        paintLines(painter, upload_, kUpload, 1.5);
        // Drawn last, so the download line lies over the upload line where they cross.
        paintLines(painter, download_, kDownload, 2);
    }

    void paintSpeedAxis(Painter& painter, bool withLabels) const
    {
        const SpeedPlot map = plot();
        // While the top glides up, lines above the drawn top are left out; while it glides down,
        // none goes beyond the new scale. The factor 1.001 keeps rounding from losing the topmost
        // line. A top of 5 Mbit/s with a step of 1 gives six lines, from 0 to 5.
        for (int line = 0; line * scale_.step <= std::min(scale_.top, shownTop_) * 1.001; ++line) {
            const double value = line * scale_.step;
            const double y = std::round(map.yOf(value));
            painter.fillRect(QRectF(map.area.left(), y, map.area.width(), 1), alpha(color::kOutline, 0.45));
            if (withLabels)
                painter.drawLabel({0, y - 6.5, map.area.left() - 5, 14}, scale_.labelOf(value), kAxis, Qt::AlignRight);
        }
    }

    void paintTimeAxis(Painter& painter, bool withLabels) const
    {
        const QRectF area = plotArea();
        const QRectF labels(area.left(), area.bottom() + 3, area.width(), 13);
        const int minutes = settings_.graphMinutes;
        // Both ends are left out, as the two corner labels name them: a window of 30 minutes has
        // marks at 10 and 20.
        for (int ago = minuteStep(minutes); ago < minutes; ago += minuteStep(minutes)) {
            const double x = std::round(area.right() - ago * area.width() / minutes);
            painter.fillRect(QRectF(x - 1, area.top(), 1, area.height()), alpha(color::kOutline, 0.3));
            if (withLabels)
                painter.drawLabel(labels.translated(x - 0.5 - labels.center().x(), 0), QString::number(ago), kAxis,
                                  Qt::AlignHCenter);
        }
        if (withLabels) {
            painter.drawLabel(labels, i18n::trArgs("{n} мин", {{"n", minutes}}), kAxis);
            painter.drawLabel(labels, i18n::tr("сейчас"), kAxis, Qt::AlignRight);
        }
    }

    void paintFill(Painter& painter) const
    {
        const QRectF area = plotArea();
        QLinearGradient fade(area.topLeft(), area.bottomLeft());
        fade.setStops({{0, alpha(kDownload, 0.16)}, {1, alpha(kDownload, 0)}});
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);  // The line covers its edge.
        painter.setPen(Qt::NoPen);
        painter.setBrush(fade);
        // Taken by value, because the two floor corners are appended to it and the kept polyline
        // must stay as it is. trace puts at least one point into each line, so first() and last()
        // are valid.
        for (QPolygonF shape : download_) {
            const QPolygonF floor{{shape.last().x(), area.bottom()}, {shape.first().x(), area.bottom()}};
            painter.drawPolygon(shape << floor);
        }
        painter.restore();
    }

    static void paintLines(Painter& painter, const QList<QPolygonF>& lines, const QColor& color, double width)
    {
        painter.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        for (const QPolygonF& line : lines)
            painter.drawPolyline(line);
    }

    const Settings& settings_;
    const SpeedSampler& sampler_;
    std::pair<int, i18n::Language> axes_;
    SpeedScale scale_{};
    // The top being drawn, which trails scale_.top during a glide and equals it otherwise.
    double shownTop_ = 0;
    Animation glide_{this, 1h};  // Only a source of frames.
    Stopwatch sinceFrame_;
    QList<QPolygonF> download_;
    QList<QPolygonF> upload_;
};

QWidget* legendEntry(const QColor& color, Text text)
{
    auto* dot = withWidth(withHeight(column(0)->on({.fill = color, .radius = radius::kRound}), 8), 8);
    return row(5, {dot, label(std::move(text), type::kCaption)->lines(1)});
}

}  // namespace

SpeedGraphCard::SpeedGraphCard(Context context, const SpeedSampler& sampler) : Box(4)
{
    on(surface::kBlock)->pad(12, 10, 16, 6);
    auto* unit = named(label({}, type::kCaption)->lines(1), "graph unit");
    add(row(12, {expanded(unit), legendEntry(kDownload, "Скачивание"_tr), legendEntry(kUpload, "Отдача"_tr)}));
    auto* chart = add(named(new SpeedChart(context.settings, sampler), "speed chart"));
    keepFresh(this,
              [=] {
                  // Must come first, as it picks the scale whose unit the next line reads.
                  chart->refresh();
                  unit->setText(chart->scale().inGigabits() ? i18n::tr("Гбит/с") : i18n::tr("Мбит/с"));
              })
        .on(sampler, &SpeedSampler::graphChanged)
        .onChanged(context.state);
}

}  // namespace kivo::ui
