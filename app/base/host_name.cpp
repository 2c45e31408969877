/*
 * Recognizes domain names and turns their non-ASCII labels into Punycode. hostToAscii works label
 * by label: punycodeEncode writes the ASCII characters first, then appendDelta adds a number for
 * each other character, telling both its value and its place. adaptBias tunes the digit thresholds
 * after each number.
 */
#include "app/base/host_name.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <set>

namespace kivo {
namespace {

constexpr qsizetype kMaxLabelLength = 63;

// The parameters of Punycode (RFC 3492).
constexpr uint kBase = 36;
constexpr uint kMinThreshold = 1;
constexpr uint kMaxThreshold = 26;
constexpr uint kSkew = 38;
constexpr uint kDamp = 700;
constexpr uint kInitialBias = 72;
constexpr uint kFirstNonAscii = 128;

uint adaptBias(uint delta, uint pointCount, bool first)
{
    delta /= first ? kDamp : 2;
    delta += delta / pointCount;
    uint bias = 0;
    for (; delta > (kBase - kMinThreshold) * kMaxThreshold / 2; bias += kBase)
        delta /= kBase - kMinThreshold;
    return bias + (kBase - kMinThreshold + 1) * delta / (delta + kSkew);
}

void appendDelta(QString& output, uint delta, uint bias)
{
    static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (uint k = kBase;; k += kBase) {
        // Comparing first keeps the unsigned subtraction from wrapping. With a bias of 72 the
        // thresholds are 1, 1 and 26, so a delta of 745 becomes "kva".
        const uint threshold = k <= bias ? kMinThreshold : std::min(k - bias, kMaxThreshold);
        if (delta < threshold)
            break;
        output += kDigits[threshold + (delta - threshold) % (kBase - threshold)];
        delta = (delta - threshold) / (kBase - threshold);
    }
    // A digit below its threshold marks the end of the number, so no separator is needed.
    output += kDigits[delta];
}

// A label is short, so the deltas cannot overflow.
QString punycodeEncode(const QList<uint>& points)
{
    QString output;
    // Ordered and without duplicates, as the encoding inserts characters by rising value; the
    // inner loop below finds the repeats.
    std::set<uint> toInsert;
    for (const uint point : points) {
        if (point < kFirstNonAscii)
            output += QChar(point);
        else
            toInsert.insert(point);
    }
    const auto asciiCount = static_cast<uint>(output.size());
    if (asciiCount > 0)
        output += '-';

    uint handled = asciiCount;
    uint next = kFirstNonAscii;
    uint delta = 0;
    uint bias = kInitialBias;
    for (const uint inserted : toInsert) {
        // Skips every position for each value in between. For "bücher" that is (252 - 128) * 6 =
        // 744, and the "b" before the "ü" makes it 745.
        delta += (inserted - next) * (handled + 1);
        for (const uint point : points) {
            if (point < inserted)
                ++delta;
            if (point != inserted)
                continue;
            appendDelta(output, delta, bias);
            bias = adaptBias(delta, handled + 1, handled == asciiCount);
            delta = 0;
            ++handled;
        }
        // Steps past the last position, to match the move to the next value.
        ++delta;
        next = inserted + 1;
    }
    return output;
}

}  // namespace

bool isDomainName(const QString& text)
{
    // \z is used because "$" would also accept a line break at the end.
    static const QRegularExpression kPattern(R"(^[\p{L}\p{M}\p{N}_-]+(\.[\p{L}\p{M}\p{N}_-]+)+\z)");
    return kPattern.match(text).hasMatch();
}

std::optional<QString> hostToAscii(const QString& host)
{
    QStringList labels = host.split('.');
    for (QString& label : labels) {
        if (std::ranges::all_of(std::as_const(label), [](QChar c) { return c.unicode() < kFirstNonAscii; }))
            continue;
        const QList<uint> points = label.toLower().toUcs4();
        // Refused before encoding, which bounds the deltas; the check below covers the encoded
        // length with its prefix.
        if (points.size() > kMaxLabelLength)
            return std::nullopt;
        label = "xn--" + punycodeEncode(points);
        if (label.size() > kMaxLabelLength)
            return std::nullopt;
    }
    return labels.join('.');
}

}  // namespace kivo
