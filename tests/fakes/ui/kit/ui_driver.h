#pragma once

#include "app/ui/kit/window.h"
#include "tests/fakes/base/fake_clock.h"

#include <QStringList>

#include <memory>
#include <stdexcept>

namespace kivo {

/// Plays the user. Its input goes through the window as real input does, so a covered or disabled control is not
/// reached. Controls are found by identifier, or else by their text; one that is not there throws.
/// Make it after the FakeClock and after whatever the views refer to, and before any widget.
class UiDriver {
public:
    static constexpr QSize kNarrow{420, 780};
    static constexpr QSize kWide{900, 720};

    UiDriver();
    ~UiDriver();

    /// The window that the code under test has made, or else the driver's own.
    ui::Window& window();
    template <class W>
    W* show(W* content)
    {
        window().setContent(content);
        settle();
        return content;
    }
    void resize(QSize size);

    /// Runs what is due and lays the widgets out, without moving the time. Every input ends with it.
    void settle();
    void advance(Duration duration);

    /// A shown widget, preferably of the top layer; null when there is none.
    QWidget* tryFind(const QString& name);
    template <class W = QWidget>
    W* find(const QString& name)
    {
        if (auto* widget = dynamic_cast<W*>(tryFind(name)))
            return widget;
        throw std::runtime_error(QString("no '%1' among: %2").arg(name, texts().join(" | ")).toStdString());
    }
    bool has(const QString& name) { return tryFind(name) != nullptr; }
    /// Every text that is shown within `root`, by default the whole window.
    QStringList texts(const QWidget* root = nullptr);
    bool shows(const QString& part) { return !texts().filter(part).isEmpty(); }
    /// The identifier of the focused control, or of the nearest widget around it that has one.
    QString focused();

    /// The middle of a widget in the window's coordinates, after scrolling it into view.
    QPoint pointOf(const QWidget* widget);
    QPoint pointOf(const QString& name) { return pointOf(find(name)); }

    void click(const QString& name) { clickAt(pointOf(name)); }
    void clickAt(QPoint point, Qt::MouseButton button = Qt::LeftButton);
    void rightClick(const QString& name) { clickAt(pointOf(name), Qt::RightButton); }
    void hover(const QString& name) { moveTo(pointOf(name)); }
    void pressAt(QPoint point);
    void moveTo(QPoint point);
    void releaseAt(QPoint point);
    void drag(QPoint from, QPoint to);
    /// Positive steps scroll down.
    void wheel(QPoint point, int steps);

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {});
    /// Types into the focused control.
    void type(const QString& text);
    /// Clicks a text field and replaces its text.
    void fill(const QString& name, const QString& text);

private:
    FakeClock& clock_;
    std::unique_ptr<ui::Window> ownWindow_;
};

}  // namespace kivo
