/*
 * Watches how long resizes take and, when one looks as if no frame followed it, tests whether the
 * picture fits the window. A check is open while checkStart_ is set; reports and timer calls then
 * lead to TestPicture, which resizes the child by one row and back and times both. The outcome is
 * a confirmed picture, another try after a growing delay, or checking switched off.
 */
#include "runner/picture_check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace kivo::runner {
namespace {

using namespace std::chrono_literals;

constexpr auto kNoFrame = 90ms;  // A resize this long gave up waiting for a frame.
constexpr auto kInstant = 1ms;   // A shorter one did not wait at all.
constexpr auto kSettleDelay = 250ms;
constexpr auto kAtOnce = 1ms;
constexpr std::array kBackOff = {250ms,  300ms,  500ms,  800ms,  1200ms, 2000ms, 3000ms,
                                 3000ms, 3000ms, 3000ms, 3000ms, 3000ms, 15000ms};
constexpr int kInstantAnswersToSwitchOff = 3;

std::string FormatSize(Size size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

std::string FormatMilliseconds(Milliseconds time)
{
    return std::to_string(std::llrint(time.count())) + " ms";
}

}  // namespace

void PictureCheck::ReportResize(Size size, Milliseconds elapsed, bool nested)
{
    if (size.width <= 1 || size.height <= 1)
        return;
    // Recorded even while checking is off. A repeated size may return at once without suspicion,
    // as it needs no new frame.
    const bool newSize = std::exchange(lastReportedSize_, size) != size;
    if (off_)
        return;

    if (elapsed >= kNoFrame)
        BeginPictureCheck("no frame for " + FormatSize(size) + " in " + FormatMilliseconds(elapsed));
    else if (nested)
        BeginPictureCheck(FormatSize(size) + " came during another resize");
    else if (newSize && elapsed < kInstant)
        BeginPictureCheck("the engine skipped " + FormatSize(size));
    else if (checkStart_)
        RestartBackOff(kSettleDelay);
}

void PictureCheck::StartPictureCheck()
{
    if (off_)
        return;
    // A check already open keeps its start, so the time noted by Confirm counts from the first
    // doubt.
    if (!checkStart_)
        checkStart_ = window_.NowMilliseconds();
    RestartBackOff(kAtOnce);
}

void PictureCheck::OnWindowShown()
{
    if (checkStart_)
        RestartBackOff(kAtOnce);
}

void PictureCheck::OnPictureCheckTimer()
{
    if (!checkStart_)
        return;
    if (window_.IsResizing()) {
        window_.ArmPictureCheckTimer(kSettleDelay);
        return;
    }
    const Size size = window_.ClientSize();
    // TestPicture takes one row away, so a height of 3 still leaves 2. Otherwise the check stays
    // open with no timer armed, until OnWindowShown or a further report arms it.
    if (!window_.IsMinimized() && size.width >= 2 && size.height >= 3)
        TestPicture(size);
}

void PictureCheck::BeginPictureCheck(const std::string& reason)
{
    if (!checkStart_) {
        checkStart_ = window_.NowMilliseconds();
        window_.Note("resize not confirmed (" + reason + "), checking the picture");
    }
    RestartBackOff(kSettleDelay);
}

void PictureCheck::RestartBackOff(Milliseconds delay)
{
    backOffStep_ = 0;
    window_.ArmPictureCheckTimer(delay);
}

void PictureCheck::TestPicture(Size size)
{
    const auto away = window_.TimeChildResize({size.width, size.height - 1});
    if (away >= kNoFrame || window_.ClientSize() != size) {
        ScheduleNextCheck();
        return;
    }

    const auto back = window_.TimeChildResize(size);
    // A return of 16 ms means that the engine waited and got its frame. One of 95 ms means another
    // try. If both ways took 0.2 ms, it did not wait at all; the third such answer since the last
    // Confirm switches checking off.
    if (back >= kInstant && back < kNoFrame)
        Confirm(size);
    else if (away < kInstant && back < kInstant && ++instantCount_ == kInstantAnswersToSwitchOff)
        SwitchOff();
    else
        ScheduleNextCheck();
}

void PictureCheck::ScheduleNextCheck()
{
    // After the twelve shorter delays, 23.05 s in all, the index stays on the last entry and tries
    // go on every 15 s.
    window_.ArmPictureCheckTimer(kBackOff[std::min<std::size_t>(backOffStep_++, kBackOff.size() - 1)]);
}

void PictureCheck::Confirm(Size size)
{
    // OnPictureCheckTimer lets a test begin only with checkStart_ set, which the dereference
    // relies on.
    const auto elapsed = window_.NowMilliseconds() - *std::exchange(checkStart_, std::nullopt);
    instantCount_ = 0;
    window_.Note("the picture matches the window " + FormatSize(size) + " (check " + std::to_string(backOffStep_ + 1) +
                 ", " + FormatMilliseconds(elapsed) + ")");
}

void PictureCheck::SwitchOff()
{
    checkStart_.reset();
    off_ = true;
    window_.Note("the engine does not wait for frames on resize, checking is off");
}

}  // namespace kivo::runner
