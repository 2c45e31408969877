/*
 * Builds the title bar from gesture areas and buttons that call the shell. The areas are nested:
 * the logo answers taps, the title area around it answers double clicks, both start a window drag,
 * and a thin strip along the top starts a resize. When the shell reports a resize, the maximize
 * button's label and the strip are brought up to date.
 */
#include "app/ui/main/shell/title_bar.h"

#include "app/ui/kit/kit.h"
#include "app/ui/main/shell/app_header.h"
#include "app/ui/main/shell/shell_controller.h"

#include <QMouseEvent>

namespace kivo::ui {
namespace {

/// Tells a tap, a double click and the start of a drag apart.
class GestureArea : public Box {
public:
    explicit GestureArea(const Widgets& children = {}) : Box(Flex{.direction = Flex::Direction::row}, children) {}

    // Called without a check, so whoever makes an area must set it; the other two may stay empty.
    Action onDrag;
    Action onTap;
    Action onDoubleClick;

private:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            pressedAt_ = event->position();
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        // Clearing the press first lets it start just one drag and keeps the release that follows
        // from counting as a tap. The distance is the sum of both axes: 2 across and 1 down is
        // already a drag.
        if (pressedAt_ && (event->position() - *pressedAt_).manhattanLength() >= kDragDistance) {
            pressedAt_.reset();
            onDrag();
        }
    }

    void mouseReleaseEvent(QMouseEvent*) override
    {
        if (std::exchange(pressedAt_, std::nullopt) && onTap)
            onTap();
    }

    // Qt sends this in place of the second press, so pressedAt_ stays empty and the second release
    // is not another tap.
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && onDoubleClick)
            onDoubleClick();
    }

    static constexpr int kDragDistance = 3;
    std::optional<QPointF> pressedAt_;
};

// hover() drives both the opacity of the background and the icon's blend from muted to white.
class TitleBarButton : public Tappable {
public:
    TitleBarButton(Icon icon, int iconSize, Text label, Action action, QColor hoverColor = color::kClear)
        : Tappable(nullptr, std::move(action)), icon_(icon), iconSize_(iconSize), hoverColor_(hoverColor)
    {
        label_.set(std::move(label));
        setFixedSize(46, TitleBar::kHeight);
        setFocusPolicy(Qt::NoFocus);  // As the system's own: they have their shortcuts.
        unsetCursor();
    }

    void setLabel(Text label) { label_.set(std::move(label)); }

private:
    Surface currentSurface() const override { return {.fill = alpha(hoverColor_, hover()), .radius = 0}; }
    QColor inkColor() const override { return color::kText; }

    void paintContent(Painter& painter) override
    {
        painter.drawIcon(centeredSquare(rect(), iconSize_), icon_, mix(color::kMuted, color::kWhite, hover()));
    }

    Icon icon_;
    int iconSize_;
    QColor hoverColor_;
    BoundText label_ = paintedText(this);
};

QWidget* logoBlock(ShellController& shell, Updater& updater)
{
    auto* header = new AppHeader;
    auto* block = named(new GestureArea({header}), "logo");
    block->setCursor(Qt::PointingHandCursor);
    // The logo accepts the mouse events it gets, so the title area behind it does not see them and
    // the drag has to be set here too.
    block->onDrag = [&shell] { shell.startWindowDrag(); };
    block->onTap = [header, &updater] {
        // A tap during a sweep is dropped, so tapping repeatedly does not start a check each time.
        // The sweep goes on for as long as the updater is checking.
        if (header->sweeping())
            return;
        spawn(updater.checkForUpdate(Updater::Check::manual));
        header->sweepWhile([&updater] { return updater.checking(); });
    };
    return block;
}

}  // namespace

TitleBar::TitleBar(ShellController& shell, Updater& updater) : Box(Flex{.direction = Flex::Direction::row}, {})
{
    setFixedHeight(kHeight);

    auto* title = add(expanded(named(new GestureArea({gap(14), logoBlock(shell, updater)}), "title area")));
    title->onDrag = [&shell] { shell.startWindowDrag(); };
    title->onDoubleClick = [&shell] { shell.toggleMaximize(); };

    auto* topEdge = named(new GestureArea, "top edge");
    // The strip is parented to the title but not added to its row, so it takes no room there and
    // its geometry is set by hand. As the later child it lies over the logo and gets the mouse
    // first in the top 4 pixels.
    topEdge->setParent(title);
    topEdge->setCursor(Qt::SizeVerCursor);
    topEdge->onDrag = [&shell] { shell.startTopResize(); };
    onResize(title, [topEdge](QSize size) { topEdge->setGeometry(0, 0, size.width(), 4); });

    add(new TitleBarButton(Icon::remove, 18, "Свернуть"_tr, [&shell] { shell.minimizeWindow(); }));
    auto* maximize = add(new TitleBarButton(Icon::cropSquare, 15, {}, [&shell] { shell.toggleMaximize(); }));
    add(new TitleBarButton(Icon::close, 18, "Закрыть"_tr, [&shell] { shell.hideToTray(); }, color::kCloseButton));

    // The maximize button is made with an empty label and gets its text here. Hiding the strip
    // while the window is maximized gives the top 4 pixels back to the title area.
    keepFresh(this, [=, &shell] {
        maximize->setLabel(shell.maximized() ? "Свернуть в окно"_tr : "Развернуть"_tr);
        setShown(topEdge, !shell.maximized());
    }).on(shell, &ShellController::resized);
}

}  // namespace kivo::ui
