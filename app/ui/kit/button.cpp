/*
 * Measures and paints buttons from their look, icon, label and state. sizeHint and paintContent
 * take their text style and icon size from the same helpers, so the two must change together.
 * Setters that can alter the width also call updateGeometry, while a new tint runs through a
 * colour tween that surface and label read at each paint. ChipButton varies the insets and the
 * tonal surface; IconButton is separate, with a fixed size and no label.
 */
#include "app/ui/kit/button.h"

#include "app/ui/kit/paint.h"
#include "app/ui/kit/tooltip.h"

#include <algorithm>
#include <utility>

namespace kivo::ui {
namespace {

constexpr int kIconGap = 8;

}  // namespace

Button::Button(Look look, Text label, Action action, Icon icon)
    : Tappable(nullptr, std::move(action)),
      look_(look),
      icon_(icon),
      color_(this, 200ms, color::kAccent),
      spin_(this, 1400ms)
{
    setLabel(std::move(label));
}

void Button::setIcon(Icon icon)
{
    // The exchange stores the new icon and yields the old one, so setting the same icon again
    // costs no layout pass.
    if (std::exchange(icon_, icon) != icon) {
        updateGeometry();
        update();
    }
}

void Button::setLook(Look look)
{
    if (std::exchange(look_, look) != look) {
        updateGeometry();
        update();
    }
}

void Button::setBusy(bool busy)
{
    // The running spinner is itself the busy state, so a repeated call neither restarts the turn
    // nor pauses twice.
    if (busy == spin_.running())
        return;
    if (busy)
        spin_.repeat();
    else
        spin_.stop();
    setPaused(busy);
}

Button* Button::tint(const QColor& color)
{
    color_.animateTo(color);
    return this;
}

Button* Button::compact()
{
    compact_ = true;
    updateGeometry();
    return this;
}

Button* Button::readableWhenDisabled()
{
    readableWhenDisabled_ = true;
    update();
    return this;
}

// Full opacity goes with the muted colour that labelStyle picks; with the usual fading on top, the
// text would be dimmed twice.
double Button::opacity() const
{
    return readableWhenDisabled_ && !isEnabled() ? 1 : Tappable::opacity();
}

// With an icon and a label 60 wide, a filled button asks for 2 * 18 + 18 + 8 + 60 = 122, and a
// compact one for 2 * 10 + 16 + 8 + 60 = 104. The busy state plays no part, so a button keeps its
// width while it spins.
QSize Button::sizeHint() const
{
    const int iconWidth = icon_ == Icon::none ? 0 : iconSize() + kIconGap;
    return {2 * inset() + iconWidth + labelStyle().widthOf(label_.value()), compact_ ? 32 : 40};
}

void Button::paintContent(Painter& painter)
{
    const TextStyle style = labelStyle();
    const bool hasIcon = icon_ != Icon::none;
    // Without an icon the spinner takes the middle and the label is left out; with one, it takes
    // the icon's place below and the label stays.
    if (spin_.running() && !hasIcon) {
        painter.drawSpinner(centeredSquare(rect(), iconSize()), style.color, 2, spin_.value());
        return;
    }

    const int iconWidth = hasIcon ? iconSize() + kIconGap : 0;
    // At a width of 100 with an icon, the label gets at most 100 - 2 * 8 - 26 = 58. A label of 60
    // is thus cut to 58, and the icon starts at (100 - 26 - 58) / 2 - 1 = 7.
    const int labelWidth = std::min(style.widthOf(label_.value()), width() - 2 * cutInset() - iconWidth);
    const int left = (width() - iconWidth - labelWidth) / 2 - (hasIcon ? 1 : 0);
    const QRectF iconRect(left, 0, iconSize(), height());
    if (spin_.running())
        painter.drawSpinner(iconRect.adjusted(1, 0, -1, 0), style.color, 2, spin_.value());
    else
        painter.drawIcon(iconRect, icon_, style.color);
    painter.drawLabel(QRectF(left + iconWidth, 0, labelWidth, height()), label_.value(), style);
}

QColor Button::inkColor() const
{
    return look_ == Look::filled ? color::kWhite : color_.value();
}

Surface Button::currentSurface() const
{
    const QColor tint = color_.value();
    switch (look_) {
    case Look::filled:
        // The tint gives way to a neutral fill when disabled, and labelStyle switches its text
        // colour along with it.
        return {.fill = isEnabled() ? tint : color::kOutline};
    case Look::tonal:
        return {.fill = alpha(tint, 0.14)};
    case Look::outlined:
        return {.border = alpha(tint, 0.45)};
    case Look::text:
        break;
    }
    return {};
}

// On a filled button the text colour depends on the enabled state alone; readableWhenDisabled
// changes the ink of the other looks, and for a filled one just the opacity.
TextStyle Button::labelStyle() const
{
    const QColor onFill = isEnabled() ? color::kOnAccent : color::kText;
    const QColor ink = readableWhenDisabled_ && !isEnabled() ? color::kMuted : color_.value();
    return type::kLabel.sized(compact_ ? 13 : 14).in(look_ == Look::filled ? onFill : ink);
}

// This and the next three makers return a button without a parent; the caller must place it in a
// layout or parent, which then owns it.
Button* filledButton(Text label, Action action, Icon icon)
{
    return new Button(Button::Look::filled, std::move(label), std::move(action), icon);
}

Button* tonalButton(Text label, Action action, Icon icon)
{
    return new Button(Button::Look::tonal, std::move(label), std::move(action), icon);
}

Button* outlinedButton(Text label, Action action, Icon icon)
{
    return new Button(Button::Look::outlined, std::move(label), std::move(action), icon);
}

Button* textButton(Text label, Action action, Icon icon)
{
    return new Button(Button::Look::text, std::move(label), std::move(action), icon);
}

ChipButton::ChipButton(const QColor& color, Icon icon, Text label, Action action, bool filled)
    : Button(filled ? Look::filled : Look::tonal, std::move(label), std::move(action), icon)
{
    tint(color);
}

Surface ChipButton::currentSurface() const
{
    // For the tonal look inkColor is the tween's current value, so fill and border follow a
    // running tint change.
    return look() == Look::tonal ? surface::tinted(inkColor(), 0.14, 0.6) : Button::currentSurface();
}

IconButton::IconButton(Icon icon, Text tooltip, Action action) : Tappable(nullptr, std::move(action)), icon_(icon)
{
    on({.radius = radius::kRound});
    sized(40, 22);
    setTooltip(this, std::move(tooltip));
}

void IconButton::setIcon(Icon icon)
{
    // The size is fixed by `sized`, so unlike in Button a new icon needs a repaint but no new
    // layout.
    icon_ = icon;
    update();
}

IconButton* IconButton::tint(const QColor& color)
{
    color_ = color;
    update();
    return this;
}

IconButton* IconButton::sized(int side, int iconSize)
{
    setFixedSize(side, side);
    iconSize_ = iconSize;
    return this;
}

void IconButton::paintContent(Painter& painter)
{
    // The icon is centred in the square: 22 in 40 leaves 9 on each side, and the compact 18 in 32
    // leaves 7.
    painter.drawIcon(centeredSquare(rect(), iconSize_), icon_, color_);
}

IconButton* iconButton(Icon icon, Text tooltip, Action action)
{
    return new IconButton(icon, std::move(tooltip), std::move(action));
}

}  // namespace kivo::ui
