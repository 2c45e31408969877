#pragma once

#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

namespace kivo {

/// The text of the QR code in a picture of `screen`, as a reader that is not ours finds it.
inline QString readQrCode(QWidget& screen)
{
    const QTemporaryDir folder;
    const QString picture = folder.filePath("screen.png");
    screen.grab().save(picture);

    QProcess reader;
    reader.start("zbarimg", {"--quiet", "--raw", "--nodbus", "-Sdisable", "-Sqrcode.enable", picture});
    reader.waitForFinished();
    return QString::fromUtf8(reader.readAllStandardOutput()).trimmed();
}

}  // namespace kivo
