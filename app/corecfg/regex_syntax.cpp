#include "app/corecfg/regex_syntax.h"

#include <QSet>

#include <algorithm>
#include <optional>
#include <vector>

namespace kivo {
namespace {

/// Of any piece, the most copies that a count, or counts nested in one another, may make.
constexpr int kMostCopies = 1000;
constexpr char32_t kLastCodePoint = 0x10FFFF;

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isOctalDigit(QChar c)
{
    return c >= u'0' && c <= u'7';
}

bool isAsciiAlphanumeric(QChar c)
{
    return isAsciiDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

int hexValue(QChar c)
{
    if (isAsciiDigit(c))
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

/// The words of a text that lives as long as the program, apart.
QSet<QStringView> wordsOf(QStringView text)
{
    QSet<QStringView> words;
    for (const QStringView word : text.tokenize(u' ', Qt::SkipEmptyParts))
        words.insert(word);
    return words;
}

/// The names that "\p{…}" and "\P{…}" take, written as the core writes them: "Any", the general categories and the
/// scripts of Unicode 15.0.
bool isUnicodeClassName(QStringView name)
{
    static const QSet<QStringView> kNames = wordsOf(
        u"Any C Cc Cf Co Cs L Ll Lm Lo Lt Lu M Mc Me Mn N Nd Nl No P Pc Pd Pe Pf Pi Po Ps S Sc Sk Sm So Z Zl Zp Zs "
        u"Adlam Ahom Anatolian_Hieroglyphs Arabic Armenian Avestan Balinese Bamum Bassa_Vah Batak Bengali Bhaiksuki "
        u"Bopomofo Brahmi Braille Buginese Buhid Canadian_Aboriginal Carian Caucasian_Albanian Chakma Cham Cherokee "
        u"Chorasmian Common Coptic Cuneiform Cypriot Cypro_Minoan Cyrillic Deseret Devanagari Dives_Akuru Dogra "
        u"Duployan Egyptian_Hieroglyphs Elbasan Elymaic Ethiopic Georgian Glagolitic Gothic Grantha Greek Gujarati "
        u"Gunjala_Gondi Gurmukhi Han Hangul Hanifi_Rohingya Hanunoo Hatran Hebrew Hiragana Imperial_Aramaic Inherited "
        u"Inscriptional_Pahlavi Inscriptional_Parthian Javanese Kaithi Kannada Katakana Kawi Kayah_Li Kharoshthi "
        u"Khitan_Small_Script Khmer Khojki Khudawadi Lao Latin Lepcha Limbu Linear_A Linear_B Lisu Lycian Lydian "
        u"Mahajani Makasar Malayalam Mandaic Manichaean Marchen Masaram_Gondi Medefaidrin Meetei_Mayek Mende_Kikakui "
        u"Meroitic_Cursive Meroitic_Hieroglyphs Miao Modi Mongolian Mro Multani Myanmar Nabataean Nag_Mundari "
        u"Nandinagari New_Tai_Lue Newa Nko Nushu Nyiakeng_Puachue_Hmong Ogham Ol_Chiki Old_Hungarian Old_Italic "
        u"Old_North_Arabian Old_Permic Old_Persian Old_Sogdian Old_South_Arabian Old_Turkic Old_Uyghur Oriya Osage "
        u"Osmanya Pahawh_Hmong Palmyrene Pau_Cin_Hau Phags_Pa Phoenician Psalter_Pahlavi Rejang Runic Samaritan "
        u"Saurashtra Sharada Shavian Siddham SignWriting Sinhala Sogdian Sora_Sompeng Soyombo Sundanese Syloti_Nagri "
        u"Syriac Tagalog Tagbanwa Tai_Le Tai_Tham Tai_Viet Takri Tamil Tangsa Tangut Telugu Thaana Thai Tibetan "
        u"Tifinagh Tirhuta Toto Ugaritic Vai Vithkuqi Wancho Warang_Citi Yezidi Yi Zanabazar_Square");
    return kNames.contains(name);
}

/// The names of "[:…:]" inside a class, each also negated as "[:^…:]".
bool isNamedClass(QStringView name)
{
    static const QSet<QStringView> kNames =
        wordsOf(u"alnum alpha ascii blank cntrl digit graph lower print punct space upper word xdigit");
    if (name.startsWith(u'^'))
        name = name.sliced(1);
    return kNames.contains(name);
}

/// A count such as "{2}", "{2,}" or "{2,5}"; `most` is -1 when it has no upper bound.
struct Count {
    int least = 0;
    int most = 0;

    bool isRefused() const { return least > kMostCopies || most > kMostCopies || (most >= 0 && least > most); }
    /// How many copies of what it repeats it makes, as the limit counts them: its upper bound, else its lower one, and
    /// at least one.
    int factor() const { return std::max(most >= 0 ? most : least, 1); }
};

/// Reads a pattern once from start to end, as the core's engine parses it, and says whether that engine takes it.
/// Each search ahead (for the end of a name or of a quote) ends the reading or is passed over, and the one for ":]"
/// serves every class that asks, so the time grows with the pattern's length alone.
class CoreRegexReader {
public:
    explicit CoreRegexReader(QStringView pattern) : pattern_(pattern) {}

    bool read()
    {
        groups_.emplace_back();
        while (at_ < pattern_.size()) {
            if (!readNext())
                return false;
        }
        return groups_.size() == 1;  // Every group was closed.
    }

private:
    /// A group that is open: the most copies that any piece in it makes so far, and the piece that a repetition
    /// would repeat, by the copies that it makes; none at the start of the group or of an alternative.
    struct Group {
        int copies = 1;
        std::optional<int> last;

        void add(int pieceCopies)
        {
            endPiece();
            last = pieceCopies;
        }
        void endPiece()
        {
            copies = std::max(copies, last.value_or(1));
            last.reset();
        }
    };

    bool readNext()
    {
        const QChar c = pattern_[at_];
        if (c == u'{') {
            if (const auto count = countHere())
                return repeat(count);
        }
        if (c == u'*' || c == u'+' || c == u'?') {
            ++at_;
            return repeat(std::nullopt);
        }

        repeated_ = false;
        switch (c.unicode()) {
        case u'(':
            return openGroup();
        case u')':
            return closeGroup();
        case u'|':
            groups_.back().endPiece();
            ++at_;
            return true;
        case u'[':
            groups_.back().add(1);
            return readClass();
        case u'\\':
            return readEscape();
        default:
            groups_.back().add(1);
            at_ += characterLength(at_);
            return true;
        }
    }

    bool repeat(std::optional<Count> count)
    {
        std::optional<int>& last = groups_.back().last;
        if (repeated_ || !last)  // A repetition repeats a piece, not another repetition.
            return false;
        if (count) {
            if (count->isRefused())
                return false;
            // A piece repeated no times makes no copies of what it holds.
            last = count->most == 0 ? 1 : *last * count->factor();
            if (*last > kMostCopies)
                return false;
        }
        if (at_ < pattern_.size() && pattern_[at_] == u'?')
            ++at_;  // Lazy, which the core knows.
        repeated_ = true;
        return true;
    }

    bool closeGroup()
    {
        if (groups_.size() == 1)
            return false;  // None is open.
        groups_.back().endPiece();
        const int copies = groups_.back().copies;
        groups_.pop_back();
        groups_.back().add(copies);
        ++at_;
        return true;
    }

    /// The count that begins at the "{" here, after which it moves; none when the brace is a plain character.
    std::optional<Count> countHere()
    {
        qsizetype i = at_ + 1;
        Count count;
        const auto least = numberAt(i);
        if (!least || i >= pattern_.size())
            return std::nullopt;
        count.least = count.most = *least;
        if (pattern_[i] == u',') {
            ++i;
            if (i < pattern_.size() && pattern_[i] == u'}') {
                count.most = -1;
            } else {
                const auto most = numberAt(i);
                if (!most)
                    return std::nullopt;
                count.most = *most;
            }
        }
        if (i >= pattern_.size() || pattern_[i] != u'}')
            return std::nullopt;
        at_ = i + 1;
        return count;
    }

    /// A whole number as the core reads one in a count: no sign and no leading zero. One too large for a count
    /// reads as 1001.
    std::optional<int> numberAt(qsizetype& i) const
    {
        const qsizetype start = i;
        int value = 0;
        for (; i < pattern_.size() && isAsciiDigit(pattern_[i]); ++i)
            value = std::min(value * 10 + (pattern_[i].unicode() - u'0'), kMostCopies + 1);
        if (i == start || (i - start > 1 && pattern_[start] == u'0'))
            return std::nullopt;
        return value;
    }

    bool openGroup()
    {
        if (peek(at_ + 1) != u'?') {
            ++at_;
            groups_.emplace_back();
            return true;
        }
        qsizetype i = at_ + 2;
        if (peek(i) == u'<' || (peek(i) == u'P' && peek(i + 1) == u'<')) {  // A named group.
            i += peek(i) == u'P' ? 2 : 1;
            const qsizetype nameStart = i;
            while (i < pattern_.size() && (isAsciiAlphanumeric(pattern_[i]) || pattern_[i] == u'_'))
                ++i;
            if (i == nameStart || i >= pattern_.size() || pattern_[i] != u'>')
                return false;
            at_ = i + 1;
            groups_.emplace_back();
            return true;
        }
        // Flags, and then ":" for a group or ")" for none. After "-" come only flags to clear, at least one.
        bool clearing = false, flagSeen = false;
        for (; i < pattern_.size(); ++i) {
            const QChar c = pattern_[i];
            if (c == u'i' || c == u'm' || c == u's' || c == u'U') {
                flagSeen = true;
            } else if (c == u'-' && !clearing) {
                clearing = true;
                flagSeen = false;
            } else if ((c == u':' || c == u')') && (!clearing || flagSeen)) {
                at_ = i + 1;
                if (c == u':')
                    groups_.emplace_back();
                return true;  // Flags alone change how what follows is read; they are no piece to repeat.
            } else {
                return false;  // A look-around, an atomic group, a comment, a recursion or a conditional.
            }
        }
        return false;
    }

    bool readEscape()
    {
        const QChar c = peek(at_ + 1);
        if (c == u'Q') {  // What follows up to "\E" is plain characters.
            const qsizetype end = pattern_.indexOf(u"\\E", at_ + 2);
            if ((end < 0 ? pattern_.size() : end) > at_ + 2)
                groups_.back().add(1);
            at_ = end < 0 ? pattern_.size() : end + 2;
            return true;
        }
        groups_.back().add(1);
        if (QStringView(u"AbBz").contains(c) || isPerlClass(c)) {
            at_ += 2;
            return true;
        }
        if (c == u'p' || c == u'P')
            return readUnicodeClass();
        return characterEscape().has_value();
    }

    static bool isPerlClass(QChar c) { return QStringView(u"dDsSwW").contains(c); }

    /// Reads the class whose "[" is here.
    bool readClass()
    {
        ++at_;
        if (at_ < pattern_.size() && pattern_[at_] == u'^')
            ++at_;
        for (bool first = true;; first = false) {  // A "]" that comes first is itself.
            if (at_ >= pattern_.size())
                return false;
            if (pattern_[at_] == u']' && !first) {
                ++at_;
                return true;
            }
            const QChar c = pattern_[at_], next = peek(at_ + 1);
            if (c == u'[' && next == u':' && at_ + 2 < pattern_.size()) {
                // The engine takes all up to the next ":]" as a name, wherever that is; without one, "[" is itself.
                if (const auto end = classNameEnd(at_ + 2)) {
                    if (!isNamedClass(pattern_.sliced(at_ + 2, *end - at_ - 2)))
                        return false;
                    at_ = *end + 2;
                    continue;
                }
            }
            if (c == u'\\' && (next == u'p' || next == u'P')) {
                if (!readUnicodeClass())
                    return false;
                continue;
            }
            if (c == u'\\' && isPerlClass(next)) {
                at_ += 2;
                continue;
            }
            const auto low = classCharacter();
            if (!low)
                return false;
            if (at_ + 1 < pattern_.size() && pattern_[at_] == u'-' && pattern_[at_ + 1] != u']') {
                ++at_;
                const auto high = classCharacter();
                if (!high || *high < *low)
                    return false;
            }
        }
    }

    /// Where the first ":]" at or after `from` is. The place found is kept, as the classes of a pattern ask in order.
    std::optional<qsizetype> classNameEnd(qsizetype from)
    {
        if (!nameEnd_ || (*nameEnd_ >= 0 && *nameEnd_ < from))
            nameEnd_ = pattern_.indexOf(u":]", from);
        return *nameEnd_ < 0 ? std::nullopt : nameEnd_;
    }

    /// Reads the "\p" or "\P" here with its name: one letter, or any text up to the next "}" after a "{"; a "^"
    /// first negates it.
    bool readUnicodeClass()
    {
        qsizetype nameStart = at_ + 2, nameEnd = std::min(nameStart + 1, pattern_.size()), next = nameEnd;
        if (nameStart < pattern_.size() && pattern_[nameStart] == u'{') {
            nameEnd = pattern_.indexOf(u'}', ++nameStart);
            if (nameEnd < 0)
                return false;
            next = nameEnd + 1;
        }
        QStringView name = pattern_.sliced(nameStart, nameEnd - nameStart);
        if (name.startsWith(u'^'))
            name = name.sliced(1);
        at_ = next;
        return isUnicodeClassName(name);
    }

    /// The character of a class here, plain or escaped, after which it moves; none when the core refuses it.
    std::optional<char32_t> classCharacter()
    {
        if (at_ >= pattern_.size())
            return std::nullopt;
        if (pattern_[at_] == u'\\')
            return characterEscape();
        const qsizetype length = characterLength(at_);
        const char32_t character =
            length == 2 ? QChar::surrogateToUcs4(pattern_[at_], pattern_[at_ + 1]) : pattern_[at_].unicode();
        at_ += length;
        return character;
    }

    /// The character that the escape here stands for, after which it moves; none when the core does not know it.
    std::optional<char32_t> characterEscape()
    {
        if (at_ + 1 >= pattern_.size())
            return std::nullopt;
        const QChar c = pattern_[at_ + 1];
        at_ += 2;
        if (c.unicode() < 0x80 && !isAsciiAlphanumeric(c))
            return c.unicode();  // Escaped punctuation is itself.
        if (isOctalDigit(c) && (c == u'0' || (at_ < pattern_.size() && isOctalDigit(pattern_[at_])))) {
            char32_t value = c.unicode() - u'0';  // Three digits at most; a single one but 0 would be a back-reference.
            for (int digits = 1; digits < 3 && at_ < pattern_.size() && isOctalDigit(pattern_[at_]); ++digits)
                value = value * 8 + (pattern_[at_++].unicode() - u'0');
            return value;
        }
        if (c == u'x')
            return hexEscape();
        static constexpr std::pair<char16_t, char32_t> kControls[] = {{u'a', 7},  {u'f', 12}, {u'n', 10},
                                                                      {u'r', 13}, {u't', 9},  {u'v', 11}};
        const auto control = std::ranges::find(kControls, c.unicode(), &std::pair<char16_t, char32_t>::first);
        return control == std::end(kControls) ? std::nullopt : std::optional(control->second);
    }

    /// What follows "\x": two hexadecimal digits, or at least one in braces up to the last code point.
    std::optional<char32_t> hexEscape()
    {
        char32_t value = 0;
        if (at_ < pattern_.size() && pattern_[at_] == u'{') {
            const qsizetype digitsStart = ++at_;
            for (; at_ < pattern_.size() && pattern_[at_] != u'}'; ++at_) {
                const int digit = hexValue(pattern_[at_]);
                if (digit < 0)
                    return std::nullopt;
                value = value * 16 + digit;
                if (value > kLastCodePoint)
                    return std::nullopt;
            }
            if (at_ >= pattern_.size() || at_ == digitsStart)
                return std::nullopt;
            ++at_;
            return value;
        }
        for (int digits = 0; digits < 2; ++digits, ++at_) {
            const int digit = at_ < pattern_.size() ? hexValue(pattern_[at_]) : -1;
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + digit;
        }
        return value;
    }

    /// 2 for a character that takes two UTF-16 units, else 1.
    qsizetype characterLength(qsizetype i) const
    {
        return pattern_[i].isHighSurrogate() && i + 1 < pattern_.size() && pattern_[i + 1].isLowSurrogate() ? 2 : 1;
    }

    /// The character at `i`, or a null one past the end.
    QChar peek(qsizetype i) const { return i < pattern_.size() ? pattern_[i] : QChar(); }

    QStringView pattern_;
    qsizetype at_ = 0;
    bool repeated_ = false;  // What came last is a repetition.
    std::vector<Group> groups_;
    // Where the last ":]" found is; -1 when there is none after the place asked about.
    std::optional<qsizetype> nameEnd_;
};

}  // namespace

bool isCoreRegexSyntax(QStringView pattern)
{
    return CoreRegexReader(pattern).read();
}

}  // namespace kivo
