#pragma once

#include "app/base/json.h"
#include "app/base/sequencing.h"
#include "app/platform/platform.h"

#include <QMap>

namespace kivo {

/// The settings file. A write is atomic and leaves a copy to fall back on; writes never overlap and keep their order;
/// the secret values stand in the file only in a form that is protected for the Windows user.
class SettingsStore {
public:
    SettingsStore(Platform platform, QString file) : platform_(platform), file_(std::move(file)) {}

    /// The stored document with its secrets in the clear; an empty object when nothing usable is stored. Read and
    /// opened on a worker: with a long server list it is megabytes.
    Task<Json> load();
    /// Ends when this document is on the disk.
    Task<> save(Json document);

    /// Secrets of another Windows user are written back as they were found, until this is called.
    void forgetUndecryptable() { undecryptable_.clear(); }

    /// What a read of the file found, with what it has to say in the log.
    struct Stored {
        Json document = Json::object();
        QMap<std::string, QString> undecryptable;
        bool plainFound = false;
        QStringList log;
    };

    /// The file's text for a document, with its secrets protected and those of another user as they were kept. What
    /// the reader would refuse is left out, and `left` tells how many entries that was.
    static QByteArray fileText(const System& system, Json document, const QMap<std::string, QString>& kept,
                               qsizetype& left);
    /// What a file's text holds; none when it holds no settings document.
    static std::optional<Stored> readText(const System& system, QByteArrayView text);

private:
    static Stored readStored(Platform platform, const QString& file);
    bool announce(const Json& document);
    Task<> writeText(QByteArray text, bool quiet);
    Task<> replaceFile(QString temporary, QByteArray text);
    QString nextTempFile();
    QString backupFile() const { return file_ + ".bak"; }

    Platform platform_;
    QString file_;
    int tempCounter_ = 0;
    QMap<std::string, QString> undecryptable_;
    SerialQueue writes_;
    QString lastKeyList_;
    Time lastKeyListTime_;
};

}  // namespace kivo
