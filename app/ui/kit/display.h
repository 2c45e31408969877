#pragma once

#include <QObject>

class QWidget;

namespace kivo::ui {

/// What the kit must be told about its surroundings. The shell keeps it up to date.
class Display : public QObject {
    Q_OBJECT

public:
    bool reducedMotion() const { return reducedMotion_; }
    void setReducedMotion(bool reduced);

    /// False while the native window is hidden or minimised, which Qt does not see from inside it.
    bool windowVisible() const { return windowVisible_; }
    void setWindowVisible(bool visible);

signals:
    void reducedMotionChanged();
    void windowShown();

private:
    bool reducedMotion_ = false;
    bool windowVisible_ = true;
};

Display& display();

inline bool reducedMotion()
{
    return display().reducedMotion();
}

bool isOnScreen(const QWidget* widget);

}  // namespace kivo::ui
