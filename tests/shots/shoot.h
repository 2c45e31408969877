#pragma once

#include "tests/fakes/ui/kit/ui_driver.h"

namespace kivo {

/// Lets running transitions end, then saves the window as `name`-ru-narrow-100.png and so on: in both languages and
/// both widths, at this run's scale. `height` replaces the window's usual height, to show all of a long page.
void shoot(UiDriver& ui, const QString& name, int height = 0);

}  // namespace kivo
