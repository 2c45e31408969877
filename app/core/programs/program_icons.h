#pragma once

#include "app/base/sequencing.h"
#include "app/platform/platform.h"

#include <QHash>
#include <QObject>

namespace kivo {

/// The icons of the programs that the split-tunnelling lists name, kept as pictures in a folder.
class ProgramIcons : public QObject {
    Q_OBJECT

public:
    ProgramIcons(Platform platform, QString folder) : platform_(platform), folder_(std::move(folder)) {}

    /// Empty when the program has no icon yet. It looks at the disk once for each name.
    QString programIconFile(const QString& program);

    /// Saves the missing icons of the running programs: one run at a time, at most once a minute.
    void refreshProgramIcons();
    /// Asks the user for a program's file, saves its icon and gives its name; none when they cancel.
    Task<std::optional<QString>> pickProgramFile();
    void deleteAll();

signals:
    void changed();

private:
    Task<> extractRunningIcons();
    QMap<QString, QString> scriptEnvironment() const;
    void lookAgain();

    Platform platform_;
    QString folder_;
    QHash<QString, QString> files_;
    SharedWork<> extraction_;
    std::optional<Stopwatch> sinceExtraction_;
};

}  // namespace kivo
