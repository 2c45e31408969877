#include "runner/sizing.h"

#include <algorithm>

namespace kivo::runner {
namespace {

// Logical client sizes.
constexpr int kNarrowWidth = 420;
constexpr int kWideWidth = 824;
constexpr int kColumnWidth = 132;
constexpr int kMinimumHeight = 620;
constexpr int kFollowsMaximum = 100'000;

// Drops the fraction. What is not a number or is negative gives 0, and no sum of two results overflows.
int WholePixels(double length)
{
    return length > 0 ? static_cast<int>(std::min(length, 1e9)) : 0;
}

}  // namespace

int Scaled(int logical, double scale)
{
    return WholePixels(logical * scale);
}

int SnapClientWidth(int width, double scale)
{
    const int narrow = Scaled(kNarrowWidth, scale);
    const int wide = Scaled(kWideWidth, scale);
    const int column = Scaled(kColumnWidth, scale);
    if (width < (narrow + wide) / 2)
        return narrow;
    if (width <= wide)
        return wide;
    return wide + (width - wide + column / 2) / column * column;
}

Size MinimumTrackSize(Size frame, double scale, int workHeight)
{
    const int height = frame.height + Scaled(kMinimumHeight, scale);
    return {frame.width + Scaled(kNarrowWidth, scale), workHeight > 0 ? std::min(height, workHeight) : height};
}

int MaxHeightFromArgument(const KivoValue& argument)
{
    if (argument.kind == kKivoReal)
        return WholePixels(argument.real + 0.999);
    return argument.kind == kKivoInteger ? argument.integer : 0;
}

void HeightRule::SetAppMaximum(int maximum, int currentHeight)
{
    if (rememberedHeight_ == 0)
        rememberedHeight_ = currentHeight;
    appMaximum_ = maximum < 1 ? 0 : std::max(maximum, kMinimumHeight);
}

void HeightRule::RememberUserHeight(int height)
{
    // A drag that the maximum stopped does not mean that the user wants less than before.
    const bool stoppedByMaximum = appMaximum_ > 0 && height >= appMaximum_ - 1;
    if (!stoppedByMaximum || height > rememberedHeight_)
        rememberedHeight_ = height;
}

void HeightRule::FollowMaximum()
{
    rememberedHeight_ = kFollowsMaximum;
}

std::optional<int> HeightRule::MaximumTrackHeight(int frameHeight, double scale) const
{
    if (appMaximum_ == 0)
        return std::nullopt;
    return frameHeight + Scaled(appMaximum_, scale);
}

Span HeightRule::Place(Span window, int frameHeight, double scale, std::optional<Span> workArea) const
{
    if (appMaximum_ == 0)
        return window;

    const int wanted = frameHeight + Scaled(std::clamp(rememberedHeight_, kMinimumHeight, appMaximum_), scale);
    if (!workArea)
        return {window.top, wanted};

    const int bottom = workArea->top + workArea->height;
    const int space = bottom - window.top;
    const int minimum = std::min(frameHeight + Scaled(kMinimumHeight, scale), workArea->height);
    if (space < minimum)
        return {bottom - minimum, minimum};
    return {window.top, std::min({wanted, workArea->height, space})};
}

}  // namespace kivo::runner
