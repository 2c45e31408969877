/*
 * Carries a modal layer from opening to deletion, and adds the page and panel variants. open gives
 * the layer to the window and fades it in; finish settles result_, takes the layer out of the
 * window and discards it. Both check result_ first, so a finished layer can be neither reopened
 * nor finished again.
 */
#include "app/ui/kit/layer.h"

#include "app/ui/kit/keyboard.h"
#include "app/ui/kit/layout.h"
#include "app/ui/kit/paint.h"
#include "app/ui/kit/transitions.h"
#include "app/ui/kit/window.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <utility>

namespace kivo::ui {

Layer::Layer(Look look) : look_(look)
{
    // Mouse events that the layer does not handle stop here and do not reach the parent.
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::ClickFocus);
}

void Layer::open()
{
    // With no window to show it in, the layer finishes at once with an empty result, and the next
    // check then returns.
    if (!Window::instance())
        finish();
    if (result_.settled())
        return;
    Window::instance()->addLayer(this);
    fadeIn(this, look_.opening);
}

void Layer::finish(std::any result)
{
    if (result_.settled())
        return;
    // Settled before the steps below, so that a nested call to finish returns at once.
    result_.resolve(std::move(result));
    if (Window* window = Window::instance()) {
        if (window->topLayer() == this)
            fadeOut(this, look_.closing);
        window->removeLayer(this);
    }
    discard(this);
}

void Layer::requestClose()
{
    if (!closable_)
        return;
    // The copy outlives the call even if the action replaces closeAction_.
    if (const Action action = closeAction_)
        action();
    else
        finish();
}

void Layer::setClosable(bool closable)
{
    if (std::exchange(closable_, closable) != closable)
        emit closableChanged(closable);
}

void Layer::keyPressEvent(QKeyEvent* event)
{
    if (isEnter(*event) && defaultAction_)
        Action{defaultAction_}();
    else
        event->ignore();
}

Page::Page(QWidget* content) : Layer({})
{
    setAttribute(Qt::WA_OpaquePaintEvent);  // Spares the painting of all that it covers.
    if (content)
        setOnlyChild(this, content);
}

void Page::paintEvent(QPaintEvent*)
{
    Painter painter(this);
    if (const Window* window = Window::instance())
        window->paintBackdrop(painter, this);
}

PanelLayer::PanelLayer(Look look, const QColor& scrim, const Surface& surface)
    : Layer(look), scrim_(scrim), surface_(surface)
{}

// Must be called before the layer is first resized or painted, since those handlers use panel_
// unchecked.
void PanelLayer::setPanel(QWidget* panel)
{
    panel_ = panel;
    panel->setParent(this);
}

bool PanelLayer::event(QEvent* event)
{
    // A LayoutRequest arrives when the panel's size needs change, so it is placed anew without a
    // resize. The layer itself paints the panel's surface and shadow and must repaint too.
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) {
        panel_->setGeometry(placePanel(panel_));
        update();
    }
    return Layer::event(event);
}

void PanelLayer::paintEvent(QPaintEvent*)
{
    Painter painter(this);
    painter.fillRect(rect(), scrim_);
    painter.drawGlow(panel_->geometry(), surface_.radius, {alpha(color::kBlack, 0.45), 18, 0, {0, 6}});
    painter.drawSurface(panel_->geometry(), surface_);
}

void PanelLayer::mousePressEvent(QMouseEvent* event)
{
    // The second half of the double click that opened the layer must not close it.
    if (event->type() == QEvent::MouseButtonPress && !panel_->geometry().contains(event->pos()))
        requestClose();
}

}  // namespace kivo::ui
