/*
 * Pins the window's size rules with plain numbers: widths that snap to columns, the minimum track
 * size, and a HeightRule that turns the app's maximum and the user's height into a placed span.
 * Widths, maximums and remembered heights are client sizes, while Place() works with the frame
 * included. A rule keeps state between calls, so the order of the steps in a test matters.
 */
#include "runner/sizing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kivo::runner {
namespace {

constexpr int kFrame = 8;
constexpr Span kWorkArea{0, 1040};

int HeightAtTop(const HeightRule& rule)
{
    return rule.Place({0, 700}, kFrame, 1, kWorkArea).height - kFrame;
}

TEST(Sizing, WidthsSnapToColumns)
{
    // Thresholds and columns scale together: 933 / 1.5 = 622 reaches the second column, which is
    // 824 * 1.5 = 1236 wide.
    const struct {
        double scale;
        int width;
        int snapped;
    } cases[] = {{1, 0, 420},    {1, 621, 420},   {1, 622, 824},   {1, 889, 824},    {1, 890, 956},
                 {1, 1021, 956}, {1, 1022, 1088}, {1.5, 932, 630}, {1.5, 933, 1236}, {1.5, 1335, 1434}};
    for (const auto& [scale, width, snapped] : cases)
        EXPECT_EQ(SnapClientWidth(width, scale), snapped) << width;
}

TEST(Sizing, MinimumGivesWayToALowScreen)
{
    // 420 * 1.5 + 16 = 646 and 620 * 1.5 + 8 = 938. A height limit of 0 means no limit; 728 caps
    // the height only.
    EXPECT_EQ(MinimumTrackSize({16, 8}, 1.5, 0), (Size{646, 938}));
    EXPECT_EQ(MinimumTrackSize({16, 8}, 1.5, 728), (Size{646, 728}));
}

TEST(Sizing, MaximumHeightArgumentRoundsUpAndSurvivesNonsense)
{
    // Fractions round up, except for a sliver such as 0.0005. Zero, negative numbers, NaN and text
    // all give 0, which means no maximum.
    const std::pair<double, int> reals[] = {{700.5, 701}, {700.0005, 700}, {0, 0}, {-5, 0}, {NAN, 0}};
    for (const auto& [real, height] : reals)
        EXPECT_EQ(MaxHeightFromArgument({.kind = kKivoReal, .real = real}), height) << real;
    EXPECT_EQ(MaxHeightFromArgument({.kind = kKivoInteger, .integer = 650}), 650);
    EXPECT_EQ(MaxHeightFromArgument({.kind = kKivoText, .text = {"700", 3}}), 0);

    HeightRule rule;
    rule.SetAppMaximum(MaxHeightFromArgument({.kind = kKivoReal, .real = INFINITY}), 700);
    EXPECT_GT(rule.MaximumTrackHeight(kFrame, 3), 100'000);
}

TEST(Sizing, HeightShrinksWithTheContentAndReturnsToTheUsersChoice)
{
    HeightRule rule;
    const std::pair<int, int> steps[] = {{900, 750}, {700, 700}, {501, 620}, {900, 750}};
    for (const auto& [maximum, height] : steps) {
        // The 1 must not be taken for the user's height, or the maximum of 700 would give the 620
        // minimum instead of 700.
        rule.SetAppMaximum(maximum, maximum == 900 ? 750 : 1);
        EXPECT_EQ(HeightAtTop(rule), height) << maximum;
    }

    // Without a maximum the span comes back untouched, even below the work area and under the
    // minimum height.
    rule.SetAppMaximum(0, 750);
    EXPECT_EQ(rule.Place({5000, 333}, kFrame, 1, kWorkArea), (Span{5000, 333}));
    EXPECT_EQ(rule.MaximumTrackHeight(kFrame, 1), std::nullopt);
}

TEST(Sizing, DragToTheMaximumKeepsFollowingItAndALowerOneDoesNot)
{
    HeightRule rule;
    rule.FollowMaximum();
    rule.SetAppMaximum(800, 700);
    // One pixel short of the maximum still counts as following it; 898 of 900 below does not, so
    // that height stays when the maximum grows.
    rule.RememberUserHeight(799);
    rule.SetAppMaximum(900, 800);
    EXPECT_EQ(HeightAtTop(rule), 900);

    rule.RememberUserHeight(898);
    rule.SetAppMaximum(1000, 898);
    EXPECT_EQ(HeightAtTop(rule), 898);
    rule.RememberUserHeight(1000);
    EXPECT_EQ(HeightAtTop(rule), 1000);
}

TEST(Sizing, WindowStaysAboveTheWorkAreasBottom)
{
    HeightRule rule;
    rule.FollowMaximum();
    rule.SetAppMaximum(800, 700);
    // The full height is 800 + 8 = 808. From 300 only 1040 - 300 = 740 is left. From 500 the rest
    // is below the minimum of 620 + 8 = 628, so the window moves up to 1040 - 628 = 412. A work
    // area lower than that minimum is filled whole.
    const struct {
        int top;
        std::optional<Span> workArea;
        Span placed;
    } cases[] = {
        {100, kWorkArea, {100, 808}},    {300, kWorkArea, {300, 740}},    {500, kWorkArea, {412, 628}},
        {100, Span{40, 600}, {40, 600}}, {500, std::nullopt, {500, 808}},
    };
    for (const auto& [top, workArea, placed] : cases)
        EXPECT_EQ(rule.Place({top, 700}, kFrame, 1, workArea), placed) << top;
}

}  // namespace
}  // namespace kivo::runner
