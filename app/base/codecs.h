#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Strict decoders for outside input. Qt's own accept nearly anything; these give none instead of a guess.

namespace kivo {

/// A leading byte-order mark is dropped.
std::optional<QString> decodeUtf8(QByteArrayView bytes);

/// Either alphabet, with its padding. Any other character, white space included, fails.
std::optional<QByteArray> decodeBase64(QStringView text);
/// Base64 of UTF-8 text, whose padding may be missing, as subscription bodies and headers are written.
std::optional<QString> decodeBase64Text(QStringView text);
QString encodeBase64(const QByteArray& bytes);

std::optional<QByteArray> decodeHex(QStringView text);
/// Lower case.
QString encodeHex(const QByteArray& bytes);

/// Every "%" must begin an escape, and the bytes must be UTF-8. A plus sign stays.
std::optional<QString> percentDecode(QStringView text);
/// As `percentDecode`, with a plus sign as a blank.
std::optional<QString> formDecode(QStringView text);
/// Escapes everything but letters, digits and "-._~": safe as a path segment or a query value.
QString percentEncode(const QString& text);

/// ASCII digits with an optional minus sign, and nothing else.
std::optional<qint64> parseInteger(QStringView text);
/// A number from 1 to 65535.
std::optional<int> parsePort(QStringView text);

}  // namespace kivo
