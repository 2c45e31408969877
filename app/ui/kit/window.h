#pragma once

#include "app/ui/kit/animation.h"
#include "app/ui/kit/layout.h"

#include <QPointer>

namespace kivo::ui {

class Layer;
class Painter;

/// The root of all widgets: the backdrop, a title bar, the content below it, and the layers that open over the
/// content. There is one at a time. Tab stays within the top layer, and Escape asks that layer to close.
class Window : public Box {
    Q_OBJECT

public:
    Window();
    ~Window() override;

    /// Null before the window is made and once it is being destroyed.
    static Window* instance();

    /// Both replace what was there before.
    void setTitleBar(QWidget* titleBar);
    void setContent(QWidget* content);
    /// The wash of the backdrop, with its opacity. It changes slowly.
    void setTint(const QColor& tint) { tint_.animateTo(tint); }

    /// Null when no layer is open.
    Layer* topLayer() const;
    /// Gives `widget` the focus unless a layer covers it.
    void offerFocus(QWidget* widget);
    /// Paints the part of the backdrop that lies under `widget`.
    void paintBackdrop(Painter& painter, const QWidget* widget) const;

signals:
    /// Escape or the mouse's back button, while no layer is open.
    void backRequested();

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool forward) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class Layer;

    void addLayer(Layer* layer);
    void removeLayer(Layer* layer);
    void placeLayers();
    void goBack();

    Box* titleBar_;
    Box* content_;
    QList<QPointer<Layer>> layers_;
    ColorTween tint_;
};

}  // namespace kivo::ui
