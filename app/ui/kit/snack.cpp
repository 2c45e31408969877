/*
 * Shows one short message at the bottom of the window. showSnackMessage discards the one still
 * shown and creates a new Snack, which places itself, fades in and starts a timer that fades it
 * out and discards it. Without a window nothing happens.
 */
#include "app/ui/kit/snack.h"

#include "app/ui/kit/label.h"
#include "app/ui/kit/layout.h"
#include "app/ui/kit/paint.h"
#include "app/ui/kit/transitions.h"
#include "app/ui/kit/window.h"

#include <QEvent>
#include <QPointer>

#include <algorithm>

namespace kivo::ui {
namespace {

constexpr int kMargin = 16;
constexpr int kMaxWidth = 520;

class Snack : public Box {
public:
    Snack(Window* window, Text text, Duration lifetime)
    {
        setParent(window);
        setObjectName("snack");
        setAttribute(Qt::WA_TransparentForMouseEvents);
        add(label(std::move(text))->lines(6));
        pad(kMargin + 16, kMargin + 13);
        // The window's resizes and layout requests lead to place(), which keeps the message
        // centred at the bottom.
        window->installEventFilter(this);
        place();
        show();
        fadeIn(this);
        expiry_.startOnce(lifetime, [this] {
            fadeOut(this);
            discard(this);
        });
    }

private:
    void place()
    {
        const QSize room = parentWidget()->size();
        // A window 800 wide gives 520 at x = 140. The painted body is 488 wide, as kMargin on each
        // side is left to the glow.
        const int ownWidth = std::min(room.width(), kMaxWidth);
        const int ownHeight = heightFor(this, ownWidth);
        setGeometry((room.width() - ownWidth) / 2, room.height() - ownHeight, ownWidth, ownHeight);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
            place();
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        const QRect body = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
        Painter painter(this);
        painter.drawGlow(body, radius::kControl, {alpha(color::kBlack, 0.5), 10, 0, {0, 3}});
        painter.drawSurface(body, {mix(color::kRaised, color::kAccent, 0.1), alpha(color::kAccent, 0.45)});
    }

    Timer expiry_;
};

}  // namespace

void showSnackMessage(Text text, Duration lifetime)
{
    // Turns null once the message is deleted, so no dangling pointer is discarded.
    static QPointer<Snack> shown;
    if (!Window::instance())
        return;
    if (shown)
        discard(shown);
    shown = new Snack(Window::instance(), std::move(text), lifetime);
}

}  // namespace kivo::ui
