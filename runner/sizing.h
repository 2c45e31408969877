#pragma once

// The main window's sizing rules. Lengths are physical pixels unless they are called logical; `scale` is DPI / 96.

#include "common/app_module.h"

#include <optional>

namespace kivo::runner {

struct Size {
    int width = 0;
    int height = 0;

    bool operator==(const Size&) const = default;
};

/// The vertical extent of a window or a work area.
struct Span {
    int top = 0;
    int height = 0;

    bool operator==(const Span&) const = default;
};

/// Logical to physical, truncated, and held within what a window can measure.
int Scaled(int logical, double scale);

/// The nearest width at which the app's columns fill the client area.
int SnapClientWidth(int width, double scale);

/// `workHeight` is 0 when it is not known.
Size MinimumTrackSize(Size frame, double scale, int workHeight);

/// The logical height that the argument of "setMaxHeight" stands for; 0 is no maximum.
int MaxHeightFromArgument(const KivoValue& argument);

/// Settles the window's height between the one that the user chose and the most that the app's content can fill.
class HeightRule {
public:
    /// These two take logical client heights. A maximum below 1 removes it.
    void SetAppMaximum(int maximum, int currentHeight);
    void RememberUserHeight(int height);

    void FollowMaximum();

    std::optional<int> MaximumTrackHeight(int frameHeight, double scale) const;

    /// Where the window belongs. Without a maximum it stays as it is.
    Span Place(Span window, int frameHeight, double scale, std::optional<Span> workArea) const;

private:
    int appMaximum_ = 0;
    int rememberedHeight_ = 0;  // 0 until it is known.
};

}  // namespace kivo::runner
