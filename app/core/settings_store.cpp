#include "app/core/settings_store.h"

#include "app/base/codecs.h"
#include "app/base/log.h"

#include <QCoreApplication>
#include <QDir>

namespace kivo {
namespace {

const std::array<std::string, 5> kProtectedSettingKeys{"subscriptionUrl", "cabinetRefresh", "serversCache",
                                                       "serverTemplates", "deviceKey"};

std::string protectedName(const std::string& key)
{
    return key + "Enc";
}

std::optional<Json> readJsonDocument(QByteArrayView text)
{
    auto document = json::parse(text);
    return document && document->is_object() ? std::move(document) : std::nullopt;
}

std::optional<Json> readJsonFile(const QString& path)
{
    try {
        return readJsonDocument(readFile(path));
    } catch (const FileError&) {
        return std::nullopt;
    }
}

/// The next save would overwrite all that is left of the user's settings, which someone may yet recover by hand.
void setDamagedFileAside(Disk& disk, const QString& file, QStringList& log)
{
    const QString aside = file + ".damaged";
    try {
        disk.replace(file, aside);
        log.append("settings: the damaged file is kept as " + baseName(aside));
    } catch (const FileError& error) {
        log.append("settings: the damaged file could not be kept: " + error.text());
    }
}

std::optional<Json> readFileOrBackup(Platform platform, const QString& file, QStringList& log)
{
    auto document = readJsonFile(file);
    if (document || !QFile::exists(file))
        return document;  // Deleting the file is how one starts afresh, so the copy is not read then.

    document = readJsonFile(file + ".bak");
    if (document) {
        log.append("settings: the file is damaged, loaded the backup");
        return document;
    }
    log.append("settings: the file is damaged and there is no usable backup");
    setDamagedFileAside(platform.disk, file, log);
    return document;
}

std::optional<QString> decryptSettingValue(const System& system, const QString& text)
{
    try {
        const auto bytes = decodeBase64(text);
        return bytes ? decodeUtf8(system.dpapiTransform(*bytes, System::Dpapi::unprotect)) : std::nullopt;
    } catch (const Error&) {
        return std::nullopt;
    }
}

/// Gives true when the file holds a secret in the clear.
bool revealSecrets(const System& system, Json& document, QMap<std::string, QString>& undecryptable, QStringList& log)
{
    bool plainFound = false;
    for (const auto& key : kProtectedSettingKeys) {
        plainFound = plainFound || json::member(document, key).is_string();
        const auto stored = json::text(json::member(document, protectedName(key)));
        document.erase(protectedName(key));
        if (!stored)
            continue;
        if (const auto value = decryptSettingValue(system, *stored)) {
            document[key] = *value;
        } else {
            log.append("settings: cannot decrypt " + QString::fromStdString(key) + ", keeping it as it is");
            undecryptable.insert(key, *stored);
        }
    }
    return plainFound;
}

void deleteStaleTempFiles(const QString& path)
{
    const QFileInfo file(path);
    for (const auto& entry : file.dir().entryInfoList({file.fileName() + ".*.tmp"}, QDir::Files)) {
        if (now() - timeFromEpoch(entry.lastModified().toMSecsSinceEpoch()) > 60s)
            deleteQuietly(entry.filePath());
    }
}

/// Once the write has ended, in whatever way.
Task<> deleteAfter(Promise<> write, QString path)
{
    co_await failureOf(write.wait());
    deleteQuietly(path);
}

}  // namespace

Task<Json> SettingsStore::load()
{
    Stored stored = co_await runOnWorker([platform = platform_, file = file_] { return readStored(platform, file); });
    for (const QString& line : std::as_const(stored.log))
        logLine(line);
    undecryptable_ = std::move(stored.undecryptable);
    if (stored.plainFound) {
        logLine("settings: encrypting stored secrets");
        spawn(save(stored.document), "settings: migration failed: ");
    }
    co_return std::move(stored.document);
}

/// Runs on a worker: it touches nothing of the store, and leaves the log to the caller.
SettingsStore::Stored SettingsStore::readStored(Platform platform, const QString& file)
{
    deleteStaleTempFiles(file);
    Stored stored;
    stored.document = readFileOrBackup(platform, file, stored.log).value_or(Json::object());
    stored.plainFound = revealSecrets(platform.system, stored.document, stored.undecryptable, stored.log);
    return stored;
}

Task<> SettingsStore::save(Json document)
{
    for (const auto& key : kProtectedSettingKeys) {
        if (json::member(document, key).is_string())
            undecryptable_.remove(key);
    }
    const bool quiet = !announce(document);
    // Protected and encoded in turn, so that an older document is never written after a newer one, and aside, since
    // the server list can make the text megabytes long.
    // NOLINTNEXTLINE(cppcoreguidelines-avoid-capturing-lambda-coroutines): the queue keeps the job until its task ends.
    co_await writes_.run([this, quiet, document = std::move(document), kept = undecryptable_]() mutable -> Task<> {
        qsizetype left = 0;
        const QByteArray text = co_await runOnWorker(
            [&, &system = platform_.system] { return fileText(system, std::move(document), kept, left); });
        if (left > 0) {
            logLine(QString("settings: %1 entries left out, as the file holds %2 in an object and %3 levels at most")
                        .arg(left)
                        .arg(json::kMaxMembers)
                        .arg(json::kMaxDepth));
        }
        co_await writeText(text, quiet);
    });
}

QByteArray SettingsStore::fileText(const System& system, Json document, const QMap<std::string, QString>& kept,
                                   qsizetype& left)
{
    left = json::trim(document);  // Or the next start would read none of it.
    for (const auto& [key, stored] : kept.asKeyValueRange())
        document[protectedName(key)] = stored;
    for (const auto& key : kProtectedSettingKeys) {
        const auto secret = json::text(json::member(document, key));
        document.erase(key);
        if (secret) {
            document[protectedName(key)] =
                encodeBase64(system.dpapiTransform(secret->toUtf8(), System::Dpapi::protect));
        }
    }
    return json::encode(document);
}

std::optional<SettingsStore::Stored> SettingsStore::readText(const System& system, QByteArrayView text)
{
    auto document = readJsonDocument(text);
    if (!document)
        return std::nullopt;
    Stored stored{.document = std::move(*document)};
    stored.plainFound = revealSecrets(system, stored.document, stored.undecryptable, stored.log);
    return stored;
}

/// Logs the keys that are being saved, unless the same were logged a short while ago. Gives whether it did.
bool SettingsStore::announce(const Json& document)
{
    QStringList keys;
    for (const auto& [key, value] : json::members(document)) {
        if (!std::ranges::count(kProtectedSettingKeys, key))
            keys.append(QString::fromStdString(key));
    }
    const QString keyList = '[' + keys.join(", ") + ']';
    if (keyList == lastKeyList_ && now() - lastKeyListTime_ < 10min)
        return false;

    lastKeyList_ = keyList;
    lastKeyListTime_ = now();
    logLine("settings: saving " + keyList);
    return true;
}

Task<> SettingsStore::writeText(QByteArray text, bool quiet)
{
    const QString first = nextTempFile();
    const Promise<> write;
    write.follow(runOnWorker([&disk = platform_.disk, first, text] { disk.writeDurably(first, text); }));
    const auto failure = co_await failureOf(withTimeLimit(write.wait(), 3s));
    if (!failure) {
        co_await replaceFile(first, text);
        if (!quiet)
            logLine("settings: saved (async)");
        co_return;
    }

    spawn(deleteAfter(write, first));
    logLine("settings: async save failed: " + failure->text() + "; writing synchronously");
    // Waited for to its end, but aside: the servers cache makes the text megabytes long.
    const QString second = nextTempFile();
    const auto removeLeftover = qScopeGuard([&] { deleteQuietly(second); });
    co_await runOnWorker([&disk = platform_.disk, second, text] { disk.writeDurably(second, text); });
    co_await replaceFile(second, text);
    logLine("settings: saved (sync)");
}

/// Virus scanners and indexers hold a fresh file for a moment, hence the repeats.
Task<> SettingsStore::replaceFile(QString temporary, QByteArray text)
{
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        try {
            platform_.disk.replace(temporary, file_);
            break;
        } catch (const FileError&) {
            if (attempt == kAttempts) {
                deleteQuietly(temporary);
                throw;
            }
        }
        co_await delay(attempt * 100ms);
    }

    try {
        co_await runOnWorker([backup = backupFile(), text] { writeFile(backup, text); });  // Megabytes for long lists.
    } catch (const FileError& error) {
        logLine("settings: backup not written: " + error.text());
    }
}

QString SettingsStore::nextTempFile()
{
    return file_ + QString(".%1.%2.tmp").arg(QCoreApplication::applicationPid()).arg(tempCounter_++);
}

}  // namespace kivo
