#pragma once

#include "app/ui/kit/layout.h"

#include <QPixmap>

namespace kivo::ui {

/// A column that stands on a blurred picture of the main window: a hint of what comes after the sign-in.
class WindowSketch : public Box {
protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap picture_;
};

}  // namespace kivo::ui
