#pragma once

#include "app/base/url.h"
#include "app/platform/system.h"

namespace kivo {

/// The announcement of a version. Its addresses are https and on the host that it came from; its digests and
/// signatures are lower-case hexadecimal. Nothing in it is to be trusted before a signature has been checked.
struct UpdateManifest {
    struct FileList {
        Url url;
        QString signature;
    };

    QString version;
    Url installerUrl;
    QString sha256;  ///< Of the installer.
    std::optional<FileList> fileList;
    std::optional<QString> installerSignature;

    bool isSameRelease(const UpdateManifest& other) const { return version == other.version && sha256 == other.sha256; }
};

/// None for every fault. `source` is the address that the text was read from.
std::optional<UpdateManifest> parseManifest(const QString& text, const Url& source);
/// The same, but throws FormatError.
UpdateManifest manifestFromText(const QString& text, const Url& source);

bool isNewerVersion(const QString& a, const QString& b);

/// A safe name for the downloaded installer.
QString installerFileName(const UpdateManifest& manifest);
/// What the operator signs: it binds the installer's bytes to a version and a name.
QByteArray installerSignedText(const UpdateManifest& manifest);
bool verifyInstallerSignature(const System& system, const UpdateManifest& manifest);

}  // namespace kivo
