/*
 * Joins product, build version and Windows version with slashes; when the system's version is
 * unknown, the last part is just "Windows".
 */
#include "app/net/user_agent.h"

#include "common/version.h"

namespace kivo {
namespace {

QString windowsVersionTag(const std::optional<OsVersion>& version)
{
    if (!version)
        return "Windows";
    return QString("Windows/%1.%2.%3").arg(version->major).arg(version->minor).arg(version->build);
}

}  // namespace

QString userAgent(const System& system)
{
    return "KivoVPN/" KIVO_VERSION "/" + windowsVersionTag(system.osVersion());
}

}  // namespace kivo
