#pragma once

#include "app/core/programs/program_icons.h"
#include "app/core/programs/running_programs.h"
#include "app/ui/kit/pictures.h"

namespace kivo::ui {

/// A program's icon, or a generic one until it is known.
class ProgramIconView : public PictureView {
public:
    explicit ProgramIconView(ProgramIcons& icons, int size = 24);

    void setProgram(const QString& program);

private:
    ProgramIcons& icons_;
    QString program_;
};

QWidget* programIcon(ProgramIcons& icons, const QString& program, int size = 24);

/// Lets the user tick some of the `running` programs that are not among `alreadyChosen`; gives them in that order.
/// Programs that cannot be listed show as none.
Task<std::optional<QStringList>> pickRunningPrograms(Task<RunningPrograms> running, ProgramIcons& icons,
                                                     QStringList alreadyChosen);

}  // namespace kivo::ui
