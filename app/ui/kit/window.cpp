/*
 * Routes focus, keys and the mouse's back button between the content and a stack of layers. The
 * application-wide filter sees input first, to hide the tooltip and to note whether the keyboard
 * or the mouse is in use. What happens next hangs on topLayer(): Tab moves within it, going back
 * asks it to close, and focus is refused to widgets outside it.
 */
#include "app/ui/kit/window.h"

#include "app/ui/kit/keyboard.h"
#include "app/ui/kit/layer.h"
#include "app/ui/kit/paint.h"
#include "app/ui/kit/scroll_area.h"
#include "app/ui/kit/tooltip.h"
#include "app/ui/kit/transitions.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace kivo::ui {
namespace {

Window* currentWindow = nullptr;

}  // namespace

Window::Window()
    : titleBar_(add(column(0))), content_(add(expanded(column(0)))), tint_(this, 900ms, alpha(color::kAccent, 0.08))
{
    currentWindow = this;
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setFocus();  // Else Qt gives it to the first control, which Enter would then press unseen.
    // Layers are placed by hand, so they have to follow the content area whenever it changes size.
    onResize(content_, [this](QSize) { placeLayers(); });
    qApp->installEventFilter(this);
}

Window::~Window()
{
    currentWindow = nullptr;
    qApp->removeEventFilter(this);
}

Window* Window::instance()
{
    return currentWindow;
}

void Window::setTitleBar(QWidget* titleBar)
{
    titleBar_->setChildren({titleBar});
}

void Window::setContent(QWidget* content)
{
    // Takes the focus off the old content before that is replaced. With a layer open, the focus
    // stays where it is.
    offerFocus(this);
    content_->setChildren({content ? expanded(content) : nullptr});
}

// The last one added that still exists; a layer that was destroyed reads as null here and is
// passed over.
Layer* Window::topLayer() const
{
    for (auto layer = layers_.crbegin(); layer != layers_.crend(); ++layer) {
        if (*layer)
            return *layer;
    }
    return nullptr;
}

void Window::offerFocus(QWidget* widget)
{
    if (!topLayer() || topLayer()->isAncestorOf(widget))
        widget->setFocus();
}

void Window::paintBackdrop(Painter& painter, const QWidget* widget) const
{
    // Shifts the window's rectangle into the widget's coordinates: for a widget at (100, 50) it
    // starts at (-100, -50), so the pieces join without a seam.
    painter.drawBackdrop(rect().translated(-widget->mapTo(this, QPoint())), tint_.value());
}

void Window::paintEvent(QPaintEvent*)
{
    Painter painter(this);
    paintBackdrop(painter, this);
}

void Window::keyPressEvent(QKeyEvent* event)
{
    // Holding Escape down goes back once, not through one layer after another.
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat())
        goBack();
    else
        event->ignore();
}

bool Window::focusNextPrevChild(bool forward)
{
    QWidget* scope = topLayer() ? static_cast<QWidget*>(topLayer()) : this;
    const QWidget* leaving = focusWidget();
    // Qt also comes here when the focused control is hidden or disabled; the focus then rests on the scope.
    const bool byUser = !leaving || (leaving->isVisible() && leaving->isEnabled());
    if (!byUser || !moveFocusWithin(scope, forward))
        scope->setFocus();
    else if (ScrollArea* area = ScrollArea::around(focusWidget()))
        area->reveal(focusWidget(), 160ms);
    // True even when nothing could take the focus, so Qt doesn't carry it on out of the scope.
    return true;
}

bool Window::eventFilter(QObject* watched, QEvent* event)
{
    // Input passes the native window once, before any widget sees it.
    if (!watched->isWindowType())
        return false;

    if (event->type() == QEvent::KeyPress) {
        hideTooltip();
        if (const int key = static_cast<QKeyEvent*>(event)->key(); key == Qt::Key_Tab || key == Qt::Key_Backtab)
            setKeyboardInUse(true);
    } else if (event->type() == QEvent::MouseButtonPress) {
        hideTooltip();
        setKeyboardInUse(false);
        if (static_cast<QMouseEvent*>(event)->button() == Qt::BackButton) {
            goBack();
            return true;
        }
    } else if (event->type() == QEvent::Wheel) {
        hideTooltip();
    }
    return false;
}

void Window::addLayer(Layer* layer)
{
    hideTooltip();
    // Has to be read before the layer takes the focus; removeLayer() gives it back.
    layer->previousFocus_ = focusWidget();
    layer->setParent(this);
    layers_.append(layer);
    placeLayers();
    layer->setFocus();
    layer->show();
}

void Window::removeLayer(Layer* layer)
{
    // Asked before the layer leaves the list. Closing one that lies below another leaves the focus
    // alone.
    const bool wasOnTop = layer == topLayer();
    layers_.removeAll(layer);
    if (!wasOnTop)
        return;
    // First the layer or window that is now on top, then the widget that had the focus before. If
    // that one is hidden or covered, the focus rests on the first.
    offerFocus(topLayer() ? static_cast<QWidget*>(topLayer()) : this);
    if (QWidget* previous = layer->previousFocus_; previous && previous->isVisibleTo(this))
        offerFocus(previous);
}

void Window::placeLayers()
{
    for (Layer* layer : std::as_const(layers_)) {
        if (layer)
            layer->setGeometry(layer->look_.coversTitleBar ? rect() : content_->geometry());
    }
}

void Window::goBack()
{
    if (Layer* layer = topLayer())
        layer->requestClose();
    else
        emit backRequested();
}

}  // namespace kivo::ui
