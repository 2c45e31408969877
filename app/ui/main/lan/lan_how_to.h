#pragma once

#include <QString>

#include <optional>

namespace kivo::ui {

/// Opens the sheet that tells how to point another device at the shared port.
void showLanShareHowTo(const std::optional<QString>& host, int port);

}  // namespace kivo::ui
