#pragma once

#include "app/ui/kit/icons.h"
#include "app/ui/kit/layout.h"
#include "app/ui/kit/text.h"

namespace kivo::ui {

class Button;
class IconView;
class Label;

/// A tinted box with an icon and a wrapping text. `add` appends a trailing control.
class Notice : public Box {
public:
    Notice(const QColor& color, Icon icon, Text text);

    void setContent(const QColor& color, Icon icon, Text text);

private:
    IconView* icon_;
    Label* label_;
};

/// A text cut to `lines` lines. Where it is longer, "Ещё" under it shows all of it, and "Свернуть" cuts it again.
class FoldedText : public Box {
public:
    FoldedText(Label* text, int lines, const QColor& tint, QMargins textMargins = {});

    void setText(Text text);
    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    Button* moreButton() const { return more_; }

private:
    void offerMore();

    Label* text_;
    Button* more_;
    int lines_;
    bool expanded_ = false;
};

/// A small tinted pill around a word or a number.
class Badge : public Box {
public:
    explicit Badge(Text text, const QColor& color = color::kAccent);

    void setContent(Text text, const QColor& color);

private:
    Label* label_;
};

}  // namespace kivo::ui
