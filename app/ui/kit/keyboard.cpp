/*
 * Holds one flag for the whole program, which decides whether the focused widget shows its ring,
 * and moves the focus in layout order. moveFocusWithin collects the visible widgets afresh on each
 * call, so widgets added or hidden since the last one are accounted for.
 */
#include "app/ui/kit/keyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace kivo::ui {
namespace {

bool keyboardInUse = false;

/// Qt's own tab order is that of creation, which is wrong for anything added later.
void collectInLayoutOrder(QWidget* widget, QWidgetList& all)
{
    if (!widget || !widget->isVisible())
        return;
    all.append(widget);
    const QLayout* layout = widget->layout();
    for (int index = 0; layout && index < layout->count(); ++index)
        collectInLayoutOrder(layout->itemAt(index)->widget(), all);
    // Adds the children that are not direct items of the layout. Those in a nested layout come
    // here too, since the item of a nested layout gives no widget above.
    for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!layout || layout->indexOf(child) < 0)
            collectInLayoutOrder(child, all);
    }
}

}  // namespace

bool showsFocus(const QWidget* widget)
{
    return keyboardInUse && widget->hasFocus();
}

void setKeyboardInUse(bool inUse)
{
    if (std::exchange(keyboardInUse, inUse) != inUse && QApplication::focusWidget())
        QApplication::focusWidget()->update();
}

bool isEnter(const QKeyEvent& event)
{
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) && !event.isAutoRepeat();
}

bool moveFocusWithin(QWidget* scope, bool forward)
{
    QWidgetList order;
    collectInLayoutOrder(scope, order);
    if (!forward)
        std::ranges::reverse(order);
    // Puts the focused widget last: with A, B, C and the focus on B, the search runs C, A, B. If
    // the focus is outside the scope, indexOf gives -1 and the order stays as it is.
    std::ranges::rotate(order, order.begin() + order.indexOf(scope->window()->focusWidget()) + 1);

    const auto next = std::ranges::find_if(order, [](const QWidget* widget) {
        return widget->isEnabled() && widget->focusPolicy() & Qt::TabFocus && !widget->focusProxy();
    });
    if (next == order.end())
        return false;
    (*next)->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

}  // namespace kivo::ui
