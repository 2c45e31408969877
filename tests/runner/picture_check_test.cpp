/*
 * Puts a picture check in front of a window that the fixture plays itself, so size, state, answer
 * time and clock are members a test can set. A check begins with a reported resize or a direct
 * call and arms the timer, which Tick() fires with a chosen answer time. The clock moves only in
 * Tick(), by the armed delay. Results are read from the notes, the nudges and whether the timer is
 * armed again.
 */
#include "runner/picture_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace kivo::runner {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

constexpr Size kSize{436, 700};

/// A window whose view answers every resize in `answerTime`.
class PictureCheckTest : public testing::Test, public PictureCheck::Window {
public:
    Milliseconds NowMilliseconds() const override { return now; }
    Size ClientSize() const override { return size; }
    bool IsMinimized() const override { return minimized; }
    bool IsResizing() const override { return resizing; }
    void ArmPictureCheckTimer(Milliseconds delay) override { timer = delay; }
    void Note(const std::string& text) override { notes.push_back(text); }

    Milliseconds TimeChildResize(Size nudge) override
    {
        nudges.push_back(nudge);
        return answerTime;
    }

    /// Lets the timer fire, and returns how long that took.
    double Tick(Milliseconds answer)
    {
        answerTime = answer;
        // Emptied before the callback runs, so a timer found afterwards was armed by it. With none
        // armed, value() throws and the test fails.
        const auto delay = std::exchange(timer, std::nullopt).value();
        now += delay;
        check.OnPictureCheckTimer();
        return delay.count();
    }

    Milliseconds now{};
    Milliseconds answerTime{};
    std::optional<Milliseconds> timer;
    Size size = kSize;
    bool minimized = false;
    bool resizing = false;
    std::vector<Size> nudges;
    std::vector<std::string> notes;
    PictureCheck check{*this};
};

TEST_F(PictureCheckTest, OnlySuspectResizesBeginACheck)
{
    // 120 ms is suspect and 89 ms is not. 0.4 ms is suspect only where the size differs from the
    // initial one, and slowness is named ahead of nesting when both hold.
    const struct {
        Size size;
        Milliseconds elapsed;
        bool nested;
        std::string reason;
    } cases[] = {
        {kSize, 120ms, true, "no frame for 436x700 in 120 ms"},
        {kSize, 5ms, true, "436x700 came during another resize"},
        {{840, 700}, 0.4ms, false, "the engine skipped 840x700"},
        {kSize, 0.4ms, false, ""},
        {{840, 700}, 89ms, false, ""},
        {{1, 700}, 120ms, false, ""},
    };
    for (const auto& [newSize, elapsed, nested, reason] : cases) {
        notes.clear();
        PictureCheck fresh(*this);
        fresh.SetInitialSize(kSize);
        fresh.ReportResize(newSize, elapsed, nested);
        if (reason.empty())
            EXPECT_THAT(notes, IsEmpty());
        else
            EXPECT_THAT(notes, ElementsAre("resize not confirmed (" + reason + "), checking the picture"));
    }
}

TEST_F(PictureCheckTest, BacksOffUntilTheViewPaints)
{
    check.ReportResize(kSize, 120ms, false);
    std::vector<double> delays(15);
    for (double& delay : delays)
        delay = Tick(90ms);
    EXPECT_THAT(delays,
                ElementsAre(250, 250, 300, 500, 800, 1200, 2000, 3000, 3000, 3000, 3000, 3000, 3000, 15000, 15000));

    // The clock stands at 53300 ms, the sum of the delays above. A report during a running check
    // adds no second note and restarts the delays, but time still counts from the first report:
    // 53300 + 250 + 250 = 53800.
    check.ReportResize(kSize, 120ms, false);
    nudges.clear();
    Tick(90ms);
    Tick(5ms);
    // The 90 ms answer brings the one-pixel nudge alone; the 5 ms answer is followed by the full
    // size again.
    EXPECT_THAT(nudges, ElementsAre(Size{436, 699}, Size{436, 699}, kSize));
    EXPECT_THAT(notes, ElementsAre(HasSubstr("resize not confirmed"),
                                   "the picture matches the window 436x700 (check 2, 53800 ms)"));
    EXPECT_FALSE(timer);
}

TEST_F(PictureCheckTest, ThreeInstantAnswersSinceTheLastPictureSwitchItOff)
{
    // Starting again keeps the count of instant answers, but a picture clears it: the first round
    // ends with 5 ms after two of them, so the second needs three of its own.
    for (const Milliseconds third : {5.0ms, 0.1ms}) {
        check.StartPictureCheck();
        EXPECT_EQ(Tick(0.1ms), 1);
        check.StartPictureCheck();
        Tick(0.1ms);
        Tick(third);
    }
    check.StartPictureCheck();
    check.ReportResize(kSize, 120ms, false);
    check.OnWindowShown();

    EXPECT_THAT(notes, ElementsAre(HasSubstr("the picture matches"),
                                   "the engine does not wait for frames on resize, checking is off"));
    EXPECT_FALSE(timer);
}

TEST_F(PictureCheckTest, WaitsOutADragAndRestsWhileThereIsNothingToSee)
{
    check.StartPictureCheck();
    resizing = true;
    // A drag only postpones the check by 250 ms, while a minimized or two-pixel-high window ends
    // it with no timer armed.
    Tick(5ms);
    resizing = false;
    minimized = true;
    EXPECT_EQ(Tick(5ms), 250);
    EXPECT_FALSE(timer);

    minimized = false;
    size = {436, 2};
    check.OnWindowShown();
    EXPECT_EQ(Tick(5ms), 1);
    EXPECT_FALSE(timer);
    EXPECT_THAT(nudges, IsEmpty());
}

}  // namespace
}  // namespace kivo::runner
