#include "app/core/programs/program_icons.h"

#include "app/core/file_dialog.h"
#include "app/core/programs/pick_program.ps1.h"
#include "app/core/programs/running_icons.ps1.h"

#include <QDir>

namespace kivo {

QString ProgramIcons::programIconFile(const QString& program)
{
    const QString name = baseName(program).toLower();
    if (!files_.contains(name)) {
        const QString file = folder_ + '/' + name + ".png";
        files_.insert(name, QFile::exists(file) ? file : QString());
    }
    return files_.value(name);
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
    files_.clear();
    emit changed();
}

}  // namespace kivo
