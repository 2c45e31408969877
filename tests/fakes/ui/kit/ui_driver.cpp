/*
 * Drives the window as a user would, through mouse and key events at window coordinates, and finds
 * widgets by name or text. The window is set up on first use, and nearly every action settles it
 * so that the next step sees finished layouts. Time moves only through the fake clock, which must
 * be the current clock before a driver is made. A test usually finds a widget, turns it into a
 * point with pointOf(), which scrolls it into view, and then acts on that point.
 */
#include "tests/fakes/ui/kit/ui_driver.h"

#include "app/core/i18n.h"
#include "app/ui/kit/assets.h"
#include "app/ui/kit/display.h"
#include "app/ui/kit/keyboard.h"
#include "app/ui/kit/layer.h"
#include "app/ui/kit/scroll_area.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include <mutex>

namespace kivo {
namespace {

QString textOf(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    // The text as displayed, so a password field gives its mask characters.
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->displayText();
    // An accessible name that merely repeats the description is not taken for text on the screen.
    const bool onlyDescribed = widget->accessibleName() == widget->accessibleDescription();
    return onlyDescribed ? QString() : widget->accessibleName();
}

QWidgetList shownWidgets(const QWidget* root)
{
    QWidgetList widgets = root->findChildren<QWidget*>();
    // findChildren() leaves out the root itself, which may be the widget that is sought.
    widgets.prepend(const_cast<QWidget*>(root));
    widgets.removeIf([](const QWidget* widget) { return !widget->isVisible(); });
    return widgets;
}

// Searches in three passes: object names, then texts, then descriptions. A match in an earlier
// pass wins wherever it stands, so a widget named "save" is preferred to a label that reads
// "save".
QWidget* findWithin(const QWidget* root, const QString& name)
{
    const QWidgetList widgets = shownWidgets(root);
    auto found = std::ranges::find(widgets, name, &QWidget::objectName);
    if (found == widgets.end())
        found = std::ranges::find(widgets, name, textOf);
    if (found == widgets.end())
        found = std::ranges::find(widgets, name, &QWidget::accessibleDescription);
    return found == widgets.end() ? nullptr : *found;
}

}  // namespace

// The cast to a reference throws std::bad_cast if the current clock is not a fake one.
UiDriver::UiDriver() : clock_(dynamic_cast<FakeClock&>(Clock::current()))
{
    static std::once_flag loaded;
    std::call_once(loaded, ui::loadAssets, KIVO_ASSETS);
    i18n::setUiLanguage(i18n::Language::ru);
}

UiDriver::~UiDriver()
{
    ownWindow_.reset();
    // Widgets given to deleteLater() would otherwise wait for an event loop and live on into the
    // next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // These settings are shared by the whole process, so they are put back for the next driver.
    ui::display().setReducedMotion(false);
    ui::display().setWindowVisible(true);
    ui::setKeyboardInUse(false);
    i18n::setUiLanguage(i18n::Language::ru);
}

ui::Window& UiDriver::window()
{
    // A window that already exists is used and stays its owner's; only one made here is destroyed
    // with the driver.
    if (!ui::Window::instance())
        ownWindow_ = std::make_unique<ui::Window>();
    ui::Window& window = *ui::Window::instance();
    // Qt sets this attribute at the first explicit show or hide. The setup therefore runs once,
    // and a window that was hidden on purpose is not shown again.
    if (!window.testAttribute(Qt::WA_WState_ExplicitShowHide)) {
        window.setWindowFlag(Qt::FramelessWindowHint);
        window.setGeometry({{}, kNarrow});
        window.show();
        window.activateWindow();
        QCoreApplication::processEvents();
        QTest::mouseMove(window.windowHandle(), {1, 1});
    }
    return window;
}

void UiDriver::resize(QSize size)
{
    window().resize(size);
    settle();
}

void UiDriver::settle()
{
    window();
    // A change of size climbs through nested scroll areas one turn at a time.
    for (int turn = 0; turn < 4; ++turn) {
        // Clock tasks and Qt events can set each other off, so they take turns.
        clock_.settle();
        QCoreApplication::processEvents();
    }
}

void UiDriver::advance(Duration duration)
{
    // Settling first lets pending events start their timers before the time passes; settling again
    // shows what those timers did.
    settle();
    clock_.advance(duration);
    settle();
}

QWidget* UiDriver::tryFind(const QString& name)
{
    settle();
    // The top layer is searched first, so a name that also occurs on the page beneath it leads to
    // the widget on top. Null means that neither has it.
    const ui::Layer* top = window().topLayer();
    QWidget* onTop = top ? findWithin(top, name) : nullptr;
    return onTop ? onTop : findWithin(&window(), name);
}

QStringList UiDriver::texts(const QWidget* root)
{
    settle();
    QStringList texts;
    for (const QWidget* widget : shownWidgets(root ? root : &window()))
        texts.append(textOf(widget));
    texts.removeAll(QString());
    return texts;
}

QString UiDriver::focused()
{
    const QWidget* widget = window().focusWidget();
    // The focus often lies on an unnamed inner widget, so the nearest named ancestor stands for
    // it.
    while (widget && widget->objectName().isEmpty())
        widget = widget->parentWidget();
    return widget ? widget->objectName() : QString();
}

QPoint UiDriver::pointOf(const QWidget* widget)
{
    const QPoint middle = widget->rect().center();
    // Goes from the innermost scroll area outwards, and scrolls only those in which the widget's
    // middle lies outside the viewport. The mapping to the window comes last because scrolling
    // moves the widget.
    for (auto* area = ui::ScrollArea::around(widget); area; area = ui::ScrollArea::around(area)) {
        if (!area->rect().contains(widget->mapTo(area, middle)))
            area->reveal(widget);
    }
    return widget->mapTo(&window(), middle);
}

void UiDriver::clickAt(QPoint point, Qt::MouseButton button)
{
    moveTo(point);
    QTest::mouseClick(window().windowHandle(), button, {}, point);
    settle();
}

void UiDriver::pressAt(QPoint point)
{
    moveTo(point);
    QTest::mousePress(window().windowHandle(), Qt::LeftButton, {}, point);
    settle();
}

void UiDriver::moveTo(QPoint point)
{
    QTest::mouseMove(window().windowHandle(), point);
    settle();
}

void UiDriver::releaseAt(QPoint point)
{
    QTest::mouseRelease(window().windowHandle(), Qt::LeftButton, {}, point);
    settle();
}

void UiDriver::drag(QPoint from, QPoint to)
{
    constexpr int kSteps = 8;
    pressAt(from);
    for (int step = 1; step <= kSteps; ++step) {
        // Multiplying before dividing keeps rounding errors from adding up, and the last step
        // lands exactly on `to`. A drag of 80 pixels makes eight moves of 10, over 128 ms in all.
        moveTo(from + (to - from) * step / kSteps);
        advance(16ms);
    }
    releaseAt(to);
}

void UiDriver::wheel(QPoint point, int steps)
{
    // Positive steps turn the wheel towards the user: 2 steps give an angle of -240, which scrolls
    // down.
    QWheelEvent event(point, window().mapToGlobal(point), {}, {0, -120 * steps}, {}, {}, Qt::NoScrollPhase, false);
    // Only an event from the system climbs to the parents of the widget under the pointer.
    for (QWidget* widget = window().childAt(point); widget; widget = widget->parentWidget()) {
        QCoreApplication::sendEvent(widget, &event);
        if (event.isAccepted() || widget->testAttribute(Qt::WA_NoMousePropagation))
            break;
        // The last receiver left the event ignored. Without this reset, a parent that handles it
        // without calling accept() would seem to have refused it.
        event.accept();
    }
    settle();
}

void UiDriver::key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(window().windowHandle(), key, modifiers);
    settle();
}

void UiDriver::type(const QString& text)
{
    // Sends one click per UTF-16 unit, carrying its text and no real key code. The window settles
    // only after the last one.
    for (const QChar letter : text)
        QTest::sendKeyEvent(QTest::Click, window().windowHandle(), Qt::Key_unknown, QString(letter), {});
    settle();
}

void UiDriver::fill(const QString& name, const QString& text)
{
    QWidget* field = find(name);
    // A field with a focus proxy passes its focus on, so the click goes to the proxy.
    clickAt(pointOf(field->focusProxy() ? field->focusProxy() : field));
    // Selecting and deleting first makes the new text replace the old one instead of joining it.
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Backspace);
    type(text);
}

}  // namespace kivo
