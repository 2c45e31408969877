/*
 * Keeps the autostart as one value under the current user's Run key, holding the quoted program
 * path and a switch.
 */
#include "app/core/autostart.h"

#include <QDir>

namespace kivo {
namespace {

const Registry::Key kRunKey{Registry::Root::currentUser, R"(Software\Microsoft\Windows\CurrentVersion\Run)"};
const QString kValueName = "KivoVPN";

QString programFile(const System& system)
{
    return QDir::toNativeSeparators(system.programPath());
}

}  // namespace

bool readAutostart(Platform platform)
{
    // A missing value reads as off, and so does one that names a copy in another folder.
    return platform.registry.readText(kRunKey, kValueName).value_or(QString()).contains(programFile(platform.system));
}

void setAutostart(Platform platform, bool on)
{
    if (on)
        platform.registry.write(kRunKey, kValueName, '"' + programFile(platform.system) + "\" --autostart");
    else
        platform.registry.remove(kRunKey, kValueName);
}

}  // namespace kivo
