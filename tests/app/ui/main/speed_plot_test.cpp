/*
 * Checks the arithmetic behind the speed graph: the axis scale, the traced lines, the peak and the
 * figures as text. No window is needed, and kPlot is sized so that expected points can be read
 * straight from times and speeds.
 */
#include "app/ui/main/home/live_figures.h"
#include "app/ui/main/home/speed_plot.h"

#include <gtest/gtest.h>

namespace kivo::ui {
namespace {

TEST(SpeedScale, LeavesRoomAboveThePeak)
{
    // Speeds are in bytes and the axis in bits, with a tenth to spare: 113,636 × 8 × 1.1 is just
    // under 1e6, while 113,637 goes just over and takes the next top, 2e6.
    const struct {
        qint64 speed;
        double top;
        double step;
        const char* firstLabel;
    } cases[] = {{0, 1e6, 25e4, "0,25"},         {113'636, 1e6, 25e4, "0,25"}, {113'637, 2e6, 5e5, "0,5"},
                 {500'000, 5e6, 1e6, "1"},       {568'182, 1e7, 25e5, "2,5"},  {56'818'181, 5e8, 1e8, "100"},
                 {56'818'182, 1e9, 25e7, "0,25"}};
    for (const auto& [speed, top, step, firstLabel] : cases) {
        const SpeedScale scale = speedAxisScale(speed);
        EXPECT_EQ(std::pair(scale.top, scale.step), std::pair(top, step)) << speed;
        EXPECT_EQ(scale.labelOf(scale.step), firstLabel) << speed;
    }
}

/// A pixel is a second across, and a byte per second up.
const SpeedPlot kPlot{{0, 0, 60, 100}, 800, Time(60s), 60s, 2500ms};

TEST(SpeedPlot, BreaksAtGapsAndCarriesOnlyAFreshSampleToTheEdge)
{
    // Samples 2.5 s apart are joined and 2.6 s apart are not. At 60 s a sample from 58 s is
    // carried to the edge, one from 57 s is not. A speed of 500 is cut off at the top, y = 0.
    const struct {
        SpeedSeries series;
        QList<QPolygonF> lines;
    } cases[] = {
        {{}, {}},
        {{{Time(-1ms), 10}}, {}},
        {{{Time(-1s), 10}, {Time(0s), 20}}, {QList<QPointF>{{-1, 90}, {0, 80}}}},
        {{{Time(10s), 10}, {Time(12500ms), 500}, {Time(15100ms), 30}},
         {QList<QPointF>{{10, 90}, {12.5, 0}}, QList{QPointF(15.1, 70)}}},
        {{{Time(57s), 10}}, {QList{QPointF(57, 90)}}},
        {{{Time(58s), 10}}, {QList<QPointF>{{58, 90}, {60, 90}}}},
    };
    for (const auto& [series, lines] : cases)
        EXPECT_EQ(kPlot.trace(series), lines) << series.size();
}

TEST(SpeedPlot, ThinsAColumnToItsExtremesInTheirOrder)
{
    // All four share pixel column 5, so only the highest, 90, and the lowest, 5, remain, in time
    // order.
    const SpeedSeries series{{Time(5000ms), 20}, {Time(5250ms), 90}, {Time(5500ms), 5}, {Time(5750ms), 30}};
    EXPECT_EQ(kPlot.trace(series), (QList<QPolygonF>{QList<QPointF>{{5.25, 10}, {5.5, 95}}}));
    EXPECT_EQ(peakSince(series, Time(5250ms)), 90);
    EXPECT_EQ(peakSince(series, Time(5251ms)), 30);
}

TEST(LiveFigures, AreFormatted)
{
    EXPECT_EQ(speedText(0), "0,0");
    // In bits this is 99,949,992, which rounds to 99.9 million. One byte more gives 99,950,000 and
    // the form without a decimal.
    EXPECT_EQ(speedText(12'493'749), "99,9");
    EXPECT_EQ(speedText(12'493'750), "100");
    EXPECT_EQ(formatConnectedTime(-5s), "00:00:00");
    EXPECT_EQ(formatConnectedTime(123h + 2min + 3999ms), "123:02:03");
}

}  // namespace
}  // namespace kivo::ui
