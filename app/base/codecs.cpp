/*
 * Converts between text and bytes, where a decoder checks its whole input and gives none at the
 * first flaw. The text forms build on the byte forms: decodeBase64Text pads and then decodes
 * twice, and formDecode ends in percentDecode and decodeUtf8.
 */
#include "app/base/codecs.h"

#include <QStringDecoder>

#include <algorithm>
#include <charconv>

namespace kivo {
namespace {

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

}  // namespace

std::optional<QString> decodeUtf8(QByteArrayView bytes)
{
    // Stateless makes a character cut off at the end an error, instead of holding it back for a
    // next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QByteArray> decodeBase64(QStringView text)
{
    QByteArray digits = text.toLatin1().replace('-', '+').replace('_', '/');
    if (digits.size() % 4 != 0)
        return std::nullopt;
    digits.chop(digits.endsWith("==") ? 2 : digits.endsWith('=') ? 1 : 0);
    // At most two padding signs were cut off, so one that is left is misplaced or a third.
    if (digits.contains('='))
        return std::nullopt;
    auto result = QByteArray::fromBase64Encoding(digits, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return std::move(result.decoded);
}

std::optional<QString> decodeBase64Text(QStringView text)
{
    QString padded = text.toString();
    // Six characters get two signs and eight get none. Five get three, which decodeBase64 refuses.
    if (!padded.endsWith(u'='))
        padded.append(QString((4 - padded.size() % 4) % 4, u'='));
    const auto bytes = decodeBase64(padded);
    return bytes ? decodeUtf8(*bytes) : std::nullopt;
}

QString encodeBase64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

std::optional<QByteArray> decodeHex(QStringView text)
{
    // Checked beforehand because fromHex skips characters that are not digits.
    if (text.size() % 2 != 0 || !std::ranges::all_of(text, isHexDigit))
        return std::nullopt;
    return QByteArray::fromHex(text.toLatin1());
}

QString encodeHex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

std::optional<QString> percentDecode(QStringView text)
{
    if (!text.contains(u'%'))
        return text.toString();
    for (qsizetype at = text.indexOf(u'%'); at >= 0; at = text.indexOf(u'%', at + 1)) {
        if (at + 2 >= text.size() || !isHexDigit(text[at + 1]) || !isHexDigit(text[at + 2]))
            return std::nullopt;
    }
    return decodeUtf8(QByteArray::fromPercentEncoding(text.toUtf8()));
}

std::optional<QString> formDecode(QStringView text)
{
    // Replaced before the escapes are decoded, so an escaped plus survives: "a+b%2B" gives "a b+".
    return percentDecode(text.toString().replace(u'+', u' '));
}

QString percentEncode(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

std::optional<qint64> parseInteger(QStringView text)
{
    const QByteArray digits = text.toLatin1();
    qint64 value = 0;
    const auto [end, error] = std::from_chars(digits.begin(), digits.end(), value);
    // from_chars stops at the first character it cannot use, so "12x" shows only in the end
    // position. Empty and overflowing text set the error.
    if (error != std::errc() || end != digits.end())
        return std::nullopt;
    return value;
}

std::optional<int> parsePort(QStringView text)
{
    const auto port = parseInteger(text);
    return port && *port >= 1 && *port <= 65535 ? std::optional(int(*port)) : std::nullopt;
}

}  // namespace kivo
