#pragma once

#include "app/controller/app_controller.h"
#include "app/ui/kit/layout.h"

namespace kivo::ui {

class HomePage : public Box {
    Q_OBJECT

public:
    explicit HomePage(AppController&) {}

    /// How high the page would have to be, at its width, to show everything without scrolling.
    int wantedHeight() const { return 596; }

signals:
    void wantedHeightChanged();
};

}  // namespace kivo::ui
