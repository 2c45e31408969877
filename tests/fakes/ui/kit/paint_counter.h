#pragma once

#include <QApplication>
#include <QEvent>

namespace kivo {

/// Counts every paint of every widget while it lives.
class PaintCounter : public QObject {
public:
    PaintCounter() { qApp->installEventFilter(this); }

    int paints = 0;

private:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

}  // namespace kivo
