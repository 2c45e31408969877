#pragma once

#include "app/core/context.h"
#include "app/update/file_transfer.h"
#include "app/update/update_file_list.h"
#include "app/update/update_sources.h"

namespace kivo {

/// The changed files of a version, ready to be handed to the service.
struct FileUpdateBundle {
    struct StagedFile {
        qsizetype index = 0;  ///< In the list.
        UpdateFileEntry entry;
        QString file;
    };

    QString version;
    QByteArray list;  ///< Exactly as downloaded.
    QString signature;
    QList<StagedFile> staged;  ///< In the list's order.
};

/// Brings an update into the work folder, as the changed files or as the installer.
class UpdateDownloads {
public:
    struct Order {
        UpdateManifest manifest;
        bool beta = false;
        Stopwatch started;  ///< One deadline covers both forms.
    };

    /// `onProgress` gets the fraction that has arrived.
    UpdateDownloads(Context context, const UpdateSources& sources, std::function<void(double)> onProgress);

    /// None when the version has no file list.
    Task<std::optional<FileUpdateBundle>> prepareFileUpdate(Order order);
    void deleteStagedFiles() const;

    QString installerFile(const UpdateManifest& manifest) const;
    /// Fails unless `installerFile` then holds what the operator has signed.
    Task<> prepareInstaller(Order order);

private:
    Task<std::optional<UpdateManifest::FileList>> ownServerFileList(Order order) const;
    Task<std::optional<FileUpdateBundle>> downloadChangedFiles(Order order, DownloadStop stop);
    Task<QList<FileUpdateBundle::StagedFile>> changedFiles(QList<UpdateFileEntry> entries) const;
    QList<UpdateSource> installerSources(const Order& order, const DownloadStop& stop) const;
    Task<> downloadInstaller(Order order, DownloadStop stop);

    Context context_;
    const UpdateSources& sources_;
    std::function<void(double)> onProgress_;
    const QString workFolder_;
    const QString stagingFolder_ = workFolder_ + "/files";
};

}  // namespace kivo
