#include "app/core/programs/program_icons.h"

#include "app/core/file_dialog.h"
#include "app/core/programs/pick_program.ps1.h"
#include "app/core/programs/running_icons.ps1.h"

#include <QDir>

namespace kivo {

QString ProgramIcons::programIconFile(const QString& program)
{
    // A list of thousands of programs asks for a row at a time as it scrolls: a look at the disk for each would take
    // longer than a frame, one look at the folder does for them all.
    if (!saved_) {
        saved_.emplace();
        for (const QString& file : QDir(folder_).entryList({"*.png"}, QDir::Files))
            saved_->insert(file.toLower());
    }
    const QString file = baseName(program).toLower() + ".png";
    return saved_->contains(file) ? folder_ + '/' + file : QString();
}

void ProgramIcons::refreshProgramIcons()
{
    if (!sinceExtraction_ || sinceExtraction_->elapsed() >= 60s)
        spawn(extraction_.join([this] { return extractRunningIcons(); }));
}

Task<> ProgramIcons::extractRunningIcons()
{
    co_await failureOf(runPowerShell(platform_, 20s, {embedded::running_icons_ps1, scriptEnvironment()}));
    sinceExtraction_.emplace();
    lookAgain();
}

Task<std::optional<QString>> ProgramIcons::pickProgramFile()
{
    auto name = co_await runDialogScript(platform_, embedded::pick_program_ps1, scriptEnvironment());
    if (name)
        lookAgain();
    co_return name;
}

void ProgramIcons::deleteAll()
{
    QDir(folder_).removeRecursively();
    sinceExtraction_.reset();
    lookAgain();
}

QMap<QString, QString> ProgramIcons::scriptEnvironment() const
{
    return {{"KIVO_ICON_DIR", QDir::toNativeSeparators(folder_)}};
}

void ProgramIcons::lookAgain()
{
    saved_.reset();
    emit changed();
}

}  // namespace kivo
