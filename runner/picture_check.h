#pragma once

#include "runner/sizing.h"

#include <chrono>
#include <optional>
#include <string>

namespace kivo::runner {

using Milliseconds = std::chrono::duration<double, std::milli>;

/// Notices a resize that may have left a picture of the old size on the screen, and nudges the view until it has
/// painted. The evidence is time: a view that paints while it is resized takes a few milliseconds to answer. One that
/// always answers at once does not work that way, and checking is switched off for it.
class PictureCheck {
public:
    class Window {
    public:
        virtual Milliseconds NowMilliseconds() const = 0;
        virtual Size ClientSize() const = 0;
        virtual bool IsMinimized() const = 0;
        /// Whether the user, or a call further up the stack, is moving or resizing it.
        virtual bool IsResizing() const = 0;
        /// Tells the view that it has this size, and returns how long it took to answer.
        virtual Milliseconds TimeChildResize(Size size) = 0;
        /// Asks for one call of OnPictureCheckTimer, in place of any that is pending.
        virtual void ArmPictureCheckTimer(Milliseconds delay) = 0;
        virtual void Note(const std::string& text) = 0;

    protected:
        ~Window() = default;
    };

    explicit PictureCheck(Window& window) : window_(window) {}

    void SetInitialSize(Size size) { lastReportedSize_ = size; }
    void ReportResize(Size size, Milliseconds elapsed, bool nested);
    void StartPictureCheck();
    void OnWindowShown();
    void OnPictureCheckTimer();

private:
    void BeginPictureCheck(const std::string& reason);
    void RestartBackOff(Milliseconds delay);
    void TestPicture(Size size);
    void ScheduleNextCheck();
    void Confirm(Size size);
    void SwitchOff();

    Window& window_;
    std::optional<Milliseconds> checkStart_;  // Set while a check runs.
    bool off_ = false;
    int backOffStep_ = 0;
    int instantCount_ = 0;
    Size lastReportedSize_;
};

}  // namespace kivo::runner
