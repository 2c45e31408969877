#pragma once

#include "app/base/sequencing.h"
#include "app/platform/platform.h"

#include <QObject>
#include <QSet>

namespace kivo {

/// The icons of the programs that the split-tunnelling lists name, kept as pictures in a folder.
class ProgramIcons : public QObject {
    Q_OBJECT

public:
    ProgramIcons(Platform platform, QString folder) : platform_(platform), folder_(std::move(folder)) {}

    /// Empty when the program has no icon yet. It reads the folder once, and again only once the icons have changed.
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
    std::optional<QSet<QString>> saved_;  ///< The folder's pictures, in lower case.
    SharedWork<> extraction_;
    std::optional<Stopwatch> sinceExtraction_;
};

}  // namespace kivo
