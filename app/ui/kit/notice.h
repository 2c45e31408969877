#pragma once

#include "app/ui/kit/icons.h"
#include "app/ui/kit/layout.h"
#include "app/ui/kit/text.h"

namespace kivo::ui {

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

/// A small tinted pill around a word or a number.
class Badge : public Box {
public:
    explicit Badge(Text text, const QColor& color = color::kAccent);

    void setContent(Text text, const QColor& color);

private:
    Label* label_;
};

}  // namespace kivo::ui
