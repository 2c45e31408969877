/*
 * Works out the base folders once, from environment variables and the program's path; APPDATA and
 * TMP each fall back to Qt's temporary folder.
 */
#include "app/core/folders.h"

#include <QDir>

namespace kivo {

Folders::Folders(const System& system)
    : data(QDir::fromNativeSeparators(system.environmentVariable("APPDATA").value_or(QDir::tempPath())) + "/KivoVPN"),
      program(QFileInfo(system.programPath()).path()),
      temp(QDir::fromNativeSeparators(system.environmentVariable("TMP").value_or(QDir::tempPath())))
{}

}  // namespace kivo
