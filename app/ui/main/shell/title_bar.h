#pragma once

#include "app/ui/kit/layout.h"

namespace kivo {
class Updater;
}

namespace kivo::ui {

class ShellController;

/// Stands in for the system's title bar: the product's name, which checks for an update when tapped, room to drag the
/// window by, and the three window buttons.
class TitleBar : public Box {
public:
    static constexpr int kHeight = 38;

    TitleBar(ShellController& shell, Updater& updater);
};

}  // namespace kivo::ui
