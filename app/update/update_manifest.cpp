/*
 * Turns the JSON announcement of a version into an UpdateManifest, compares version numbers and
 * checks the installer's signature. Parsing only checks form and host; verifyInstallerSignature is
 * a separate step that the caller has to take. The text it checks is rebuilt from the manifest's
 * version, address and digest, so changing how one of these is stored changes what a signature
 * must cover.
 */
#include "app/update/update_manifest.h"

#include "app/base/codecs.h"
#include "app/base/crypto.h"
#include "app/base/error.h"
#include "app/base/json.h"
#include "app/base/log.h"
#include "common/operator_profile.h"

#include <QRegularExpression>

namespace kivo {
namespace {

constexpr char kVersion[] = R"(\A[0-9]+(\.[0-9]+)*\z)";
constexpr char kDigest[] = R"(\A[0-9a-f]{64}\z)";
constexpr char kSignature[] = R"(\A[0-9a-f]{128}\z)";
constexpr char kInstallerName[] = R"(\A[A-Za-z0-9._-]+\.(exe|apk)\z)";

std::optional<QString> matching(const QString& text, const char* pattern)
{
    return QRegularExpression(pattern).match(text).hasMatch() ? std::optional(text) : std::nullopt;
}

// A relative value such as "setup.exe" is resolved against the source first, so the tests for
// https and the same host apply to the final address.
std::optional<Url> urlOnHostOf(const Url& source, const Json& value)
{
    const auto reference = json::text(value);
    const auto url = reference ? source.resolved(*reference) : std::nullopt;
    return url && url->isHttps() && url->host == source.host ? url : std::nullopt;
}

// Drops what follows a plus sign and reads a piece that is no number as 0: "1.4.2+7" gives 1, 4,
// 2.
QList<qint64> versionNumbers(const QString& version)
{
    QList<qint64> numbers;
    for (const QString& piece : version.section(u'+', 0, 0).split(u'.'))
        numbers.append(parseInteger(piece).value_or(0));
    return numbers;
}

QString announcedName(const UpdateManifest& manifest)
{
    const QString segment = manifest.installerUrl.path.section(u'/', -1);
    return percentDecode(segment).value_or(segment);
}

}  // namespace

std::optional<UpdateManifest> parseManifest(const QString& text, const Url& source)
{
    const Json document = json::parse(text.toUtf8()).value_or(Json());
    const auto textOf = [&](const char* key) { return json::text(json::member(document, key)).value_or(QString()); };

    const auto version = matching(textOf("version"), kVersion);
    const auto installerUrl = urlOnHostOf(source, json::member(document, "url"));
    const auto sha256 = matching(textOf("sha256").toLower(), kDigest);
    const Json& notes = json::member(document, "notes");
    if (!version || !installerUrl || !sha256 || !(notes.is_null() || notes.is_string()))
        return std::nullopt;

    UpdateManifest manifest{*version, *installerUrl, *sha256};
    manifest.installerSignature = matching(textOf("installerSignature").toLower(), kSignature);
    const auto listUrl = urlOnHostOf(source, json::member(document, "files"));
    const auto listSignature = matching(textOf("filesSignature"), kSignature);
    // The file list needs both its address and its signature; with one of them missing or
    // malformed the manifest stays valid and only the installer is left.
    if (listUrl && listSignature)
        manifest.fileList = {*listUrl, *listSignature};
    return manifest;
}

UpdateManifest manifestFromText(const QString& text, const Url& source)
{
    if (auto manifest = parseManifest(text, source))
        return std::move(*manifest);
    throw FormatError("no version manifest from " + source.host);
}

bool isNewerVersion(const QString& a, const QString& b)
{
    QList<qint64> left = versionNumbers(a);
    QList<qint64> right = versionNumbers(b);
    const qsizetype length = std::max(left.size(), right.size());
    // Padded with zeros, "1.4" equals "1.4.0" and is not newer. Numbers are compared from the
    // left, so "1.10" is newer than "1.9".
    left.resize(length, 0);
    right.resize(length, 0);
    return left > right;
}

QString installerFileName(const UpdateManifest& manifest)
{
    // An address ending in "My%20Setup.exe" announces "My Setup.exe", whose blank does not match,
    // so version 1.4 is saved as "KivoVPN-Setup-1.4.exe". The signed text keeps the announced
    // name.
    return matching(announcedName(manifest), kInstallerName).value_or("KivoVPN-Setup-" + manifest.version + ".exe");
}

QByteArray installerSignedText(const UpdateManifest& manifest)
{
    const QStringList lines{operator_profile::kInstallerLabel, manifest.version, announcedName(manifest),
                            manifest.sha256};
    return lines.join(u'\n').toUtf8() + '\n';
}

bool verifyInstallerSignature(const System& system, const UpdateManifest& manifest)
{
    // A missing signature, one that does not verify and an error during the check all give false;
    // only the error is logged.
    const auto signature = manifest.installerSignature ? decodeHex(*manifest.installerSignature) : std::nullopt;
    try {
        return signature && system.verifyEcdsaP256(operator_profile::kUpdatePublicKey,
                                                   sha256(installerSignedText(manifest)), *signature);
    } catch (const std::exception& error) {
        logLine("update: installer signature check failed: " + errorText(error));
        return false;
    }
}

}  // namespace kivo
