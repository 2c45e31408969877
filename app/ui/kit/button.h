#pragma once

#include "app/ui/kit/icons.h"
#include "app/ui/kit/tappable.h"

namespace kivo::ui {

/// A button with a label, an icon or both. It is 40 high; it fills a column and takes its own width in a row.
class Button : public Tappable {
public:
    enum class Look { filled, tonal, outlined, text };

    Button(Look look, Text label, Action action, Icon icon = Icon::none);

    void setLabel(Text label) { label_.set(std::move(label)); }
    void setIcon(Icon icon);
    Look look() const { return look_; }
    void setLook(Look look);
    /// A busy button shows a spinner, in place of its icon or else of its label, and ignores presses.
    void setBusy(bool busy);

    /// Another colour than the accent, such as color::kError for a dangerous action.
    Button* tint(const QColor& color);
    /// 32 high, with a smaller label.
    Button* compact();
    /// While disabled, the label is drawn in the muted text colour instead of faded, for a text that must be read.
    Button* readableWhenDisabled();

    QSize sizeHint() const override;

protected:
    void paintContent(Painter& painter) override;
    QColor inkColor() const override;
    Surface currentSurface() const override;
    double opacity() const override;
    virtual TextStyle labelStyle() const;
    virtual int inset() const { return look_ == Look::text || compact_ ? 10 : 18; }
    /// The room left at each side when the label is cut to fit: less than the inset, so that more of it shows.
    virtual int cutInset() const { return 8; }

private:
    int iconSize() const { return compact_ ? 16 : 18; }

    Look look_;
    Icon icon_;
    BoundText label_ = paintedText(this);
    ColorTween color_;
    Animation spin_;
    bool compact_ = false;
    bool readableWhenDisabled_ = false;
};

Button* filledButton(Text label, Action action, Icon icon = Icon::none);
Button* tonalButton(Text label, Action action, Icon icon = Icon::none);
Button* outlinedButton(Text label, Action action, Icon icon = Icon::none);
Button* textButton(Text label, Action action, Icon icon = Icon::none);

/// A tinted or filled pill of the banners. `expanded` or a column gives it the full width; otherwise it hugs.
class ChipButton : public Button {
public:
    ChipButton(const QColor& color, Icon icon, Text label, Action action, bool filled = false);

protected:
    Surface currentSurface() const override;
    TextStyle labelStyle() const override { return Button::labelStyle().bold(); }
    int inset() const override { return 12; }
    int cutInset() const override { return inset(); }
};

/// A round button that shows only an icon; its tooltip is also its name for screen readers.
class IconButton : public Tappable {
public:
    IconButton(Icon icon, Text tooltip, Action action);

    void setIcon(Icon icon);
    IconButton* tint(const QColor& color);
    /// 32 pixels with an icon of 18, in place of 40 with 22.
    IconButton* compact() { return sized(32, 18); }
    IconButton* sized(int side, int iconSize);

protected:
    void paintContent(Painter& painter) override;
    QColor inkColor() const override { return color_; }

private:
    Icon icon_;
    QColor color_ = color::kText;
    int iconSize_ = 0;
};

IconButton* iconButton(Icon icon, Text tooltip, Action action);

}  // namespace kivo::ui
