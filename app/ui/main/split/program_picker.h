#pragma once

#include "app/core/programs/program_icons.h"

class QWidget;

namespace kivo::ui {

/// A program's icon, or a generic one until it is known.
QWidget* programIcon(ProgramIcons& icons, const QString& program, int size = 24);

/// Lets the user tick some of the running programs that are not among `alreadyChosen`; gives them in that order.
Task<std::optional<QStringList>> pickRunningPrograms(Platform platform, ProgramIcons& icons, QStringList alreadyChosen);

}  // namespace kivo::ui
