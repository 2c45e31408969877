#pragma once

#include "app/ui/kit/text.h"

#include <QPoint>
#include <QRect>

#include <functional>

namespace kivo::ui {

/// What places a popup, in the coordinates of the window.
struct PopupGeometry {
    QRect anchor;
    QSize popup;
    QSize overlay;
};

/// Gives the popup's top-left corner.
using PopupPlacement = std::function<QPoint(const PopupGeometry&)>;

/// Left of the anchor, or below it where there is no room.
QPoint placePopup(const PopupGeometry& geometry);
/// At least 6 pixels below the anchor, with the left edges aligned.
QPoint popupOffset(const PopupGeometry& geometry, int gap);

/// Tells screen readers about `widget`; a button without a label of its own is also named so.
void describe(QWidget* widget, const QString& description);

/// Shows `text` when the pointer rests on `widget`; by default centred below it. An empty text removes the tooltip.
/// The text is evaluated at each showing.
void setTooltip(QWidget* widget, Text text, PopupPlacement placement = {});

template <class W>
W* withTooltip(W* widget, Text text, PopupPlacement placement = {})
{
    setTooltip(widget, std::move(text), std::move(placement));
    return widget;
}

/// For parts that a widget paints itself: the tooltip of `area` of `widget`, after the usual wait.
void requestTooltip(QWidget* widget, QRect area, Text text, PopupPlacement placement = {});
void hideTooltip();

}  // namespace kivo::ui
