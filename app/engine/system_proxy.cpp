#include "app/engine/system_proxy.h"

#include "app/base/json.h"
#include "app/core/i18n.h"
#include "app/model/errors.h"

#include <QFile>

namespace kivo {
namespace {

const Registry::Key kInternetSettings{Registry::Root::currentUser,
                                      R"(Software\Microsoft\Windows\CurrentVersion\Internet Settings)"};
constexpr char kEnable[] = "ProxyEnable";
constexpr char kServer[] = "ProxyServer";
constexpr char kOverride[] = "ProxyOverride";
constexpr char kEnabled[] = "0x1";

constexpr char kLocalAddresses[] =
    "localhost;127.*;10.*;172.16.*;172.17.*;172.18.*;172.19.*;172.20.*;172.21.*;172.22.*;172.23.*;172.24.*;172.25.*;"
    "172.26.*;172.27.*;172.28.*;172.29.*;172.30.*;172.31.*;192.168.*;<local>";

/// In the backup's form: a number is hexadecimal.
std::optional<QString> readInternetSetting(const Registry& registry, const char* name)
{
    const auto value = registry.read(kInternetSettings, name);
    if (!value)
        return std::nullopt;
    const auto* number = std::get_if<quint32>(&*value);
    return number ? "0x" + QString::number(*number, 16) : std::get<QString>(*value);
}

/// A value of ours that stays does less harm than a restore that stops before the user's other values are back.
void removeInternetSetting(Registry& registry, const char* name)
{
    try {
        registry.remove(kInternetSettings, name);
    } catch (const RegistryError&) {
        // A missing value is no error; any other failure leaves our value, and the restore goes on.
    }
}

/// Null for a damaged file, which switches the proxy off.
Json readBackup(const QString& path)
{
    try {
        return json::parse(readFile(path)).value_or(Json());
    } catch (const FileError&) {
        return {};
    }
}

VpnError changeFailure(const Error& cause)
{
    return VpnError(i18n::trArgs("Не удалось изменить системный прокси: {error}", {{"error", cause.text()}}));
}

}  // namespace

SystemProxy::SystemProxy(Platform platform, const QString& dataFolder)
    : platform_(platform), backupFile_(dataFolder + "/proxy-backup.json")
{}

QString SystemProxy::serverAt(quint16 port)
{
    return "127.0.0.1:" + QString::number(port);
}

void SystemProxy::setSystemProxy(quint16 port)
{
    try {
        // An existing backup holds the user's values, and the registry our own.
        if (!QFile::exists(backupFile_))
            saveBackup();
        platform_.registry.write(kInternetSettings, kServer, serverAt(port));
        platform_.registry.write(kInternetSettings, kOverride, QString(kLocalAddresses));
        platform_.registry.write(kInternetSettings, kEnable, 1U);
    } catch (const Error& error) {
        throw changeFailure(error);
    }
    platform_.system.announceProxyChange();
}

void SystemProxy::saveBackup()
{
    Json backup;
    for (const char* name : {kEnable, kServer, kOverride}) {
        const auto value = readInternetSetting(platform_.registry, name);
        backup[name] = value ? Json(*value) : Json();
    }
    // Half a file would be taken for a damaged backup, and cost the user their settings.
    const QString draft = backupFile_ + ".tmp";
    platform_.disk.writeDurably(draft, json::encode(backup));
    platform_.disk.replace(draft, backupFile_);
}

void SystemProxy::restoreSystemProxy()
{
    if (!QFile::exists(backupFile_))
        return;

    const Json backup = readBackup(backupFile_);
    try {
        platform_.registry.write(kInternetSettings, kEnable, json::member(backup, kEnable) == kEnabled ? 1U : 0U);
        for (const char* name : {kServer, kOverride}) {
            if (const auto text = json::text(json::member(backup, name)))
                platform_.registry.write(kInternetSettings, name, *text);
            else
                removeInternetSetting(platform_.registry, name);
        }
    } catch (const RegistryError& error) {
        throw changeFailure(error);
    }
    platform_.system.announceProxyChange();
    deleteFile(backupFile_);
}

std::optional<QString> SystemProxy::activeServer() const
{
    if (readInternetSetting(platform_.registry, kEnable) != kEnabled)
        return std::nullopt;
    return readInternetSetting(platform_.registry, kServer).value_or(QString());
}

}  // namespace kivo
