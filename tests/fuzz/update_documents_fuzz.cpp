// Whatever the update host sends, the app reads and writes files only inside its own folders.

#include "app/update/update_file_list.h"
#include "app/update/update_manifest.h"
#include "app/update/update_urls.h"

#include <QDir>

#include <cstdlib>

// Reads the same bytes once as a manifest and once as a file list. Input that a parser refuses is
// skipped, since only accepted names and addresses have to keep the rules.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kivo;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto requireInside = [](const QString& path) {
        // Cleaning must leave the path unchanged: "a/../b" becomes "/in/b" and aborts, as does an
        // empty path, which loses its slash. Backslashes and colons are refused separately because
        // Windows gives them a meaning in paths.
        if (path.contains(u'\\') || path.contains(u':') || QDir::cleanPath("/in/" + path) != "/in/" + path)
            std::abort();
    };

    if (const auto manifest = parseManifest(QString::fromUtf8(bytes), manifestUrl(false))) {
        requireInside(installerFileName(*manifest));
        if (!isOnUpdateHost(Url::of(manifest->installerUrl.toString())))
            std::abort();
    }
    for (const UpdateFileEntry& entry : parseUpdateFileList(bytes, "1").value_or(QList<UpdateFileEntry>()))
        requireInside(entry.path);
    return 0;
}
