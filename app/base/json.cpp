/*
 * Reads and writes JSON within fixed bounds and hands out its values without throwing. Reading
 * goes through `parse`, which scans the raw bytes before the parser builds anything;
 * `parseItemByItem` turns to reading lists piecemeal when that scan refuses the whole. For
 * writing, `fits` tests a value against the same bounds and `trim` cuts it down to them. The
 * accessors answer a value of the wrong kind with none, false or a shared empty constant, so
 * lookups can be chained.
 */
#include "app/base/json.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace kivo::json {
namespace {

/// Empty when the bytes keep within the bounds.
QString boundsProblem(QByteArrayView bytes)
{
    // The bottom entry stands for the text outside all brackets and is not popped, so `back()` is
    // valid even after stray closers. With 128 levels open the size is 129, and the next opening
    // bracket is refused.
    std::vector<int> memberCounts{0};
    bool inText = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (inText) {
            i += c == '\\' ? 1 : 0;
            inText = c != '"';
        } else if (c == '"') {
            inText = true;
        } else if (c == '{' || c == '[') {
            if (memberCounts.size() > kMaxDepth)
                return QString("nested deeper than %1 levels").arg(kMaxDepth);
            memberCounts.push_back(0);
        } else if ((c == '}' || c == ']') && memberCounts.size() > 1) {
            memberCounts.pop_back();
        } else if (c == '\0') {
            return "a NUL character";  // The parser would take it for the end of the input.
        } else if (c == ':' && ++memberCounts.back() > kMaxMembers) {
            return QString("an object of more than %1 members").arg(kMaxMembers);
        }
    }
    return {};
}

}  // namespace

std::optional<Json> parse(QByteArrayView bytes, QString* problem)
{
    QString found = boundsProblem(bytes);
    if (found.isEmpty()) {
        Json value = Json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
        if (!value.is_discarded())
            return std::optional<Json>(std::in_place, std::move(value));
        found = "not JSON";
    }
    if (problem)
        *problem = found;
    return std::nullopt;
}

std::optional<Json> parseItemByItem(QByteArrayView bytes, QString* problem)
{
    QString found;
    // Malformed text ends here: only a text that the scan refused is worth taking apart.
    if (auto whole = parse(bytes, &found); whole || found == "not JSON") {
        if (!whole && problem)
            *problem = found;
        return whole;
    }

    // The text with its lists emptied, and what they held, item by item.
    QByteArray outline;
    // For {"a":[1,{"b":2}],"c":3} the outline is {"a":[],"c":3}, and the one list holds 1 and
    // {"b":2}, as views into `bytes`.
    std::vector<std::vector<QByteArrayView>> lists;
    std::vector<char> open;
    const auto withinList = [&] { return open.size() >= 2 && open[0] == '{' && open[1] == '['; };
    qsizetype itemStart = 0;
    bool inText = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const bool withinItem = withinList();
        if (inText) {
            const qsizetype length = c == '\\' ? std::min<qsizetype>(2, bytes.size() - i) : 1;
            if (!withinItem)
                outline += bytes.sliced(i, length);
            i += length - 1;
            inText = c != '"';
            continue;
        }
        // With just two brackets open, a comma or closer belongs to the list itself; deeper ones
        // are part of the item.
        if (withinItem && open.size() == 2 && (c == ',' || c == ']')) {
            if (const QByteArrayView item = bytes.sliced(itemStart, i - itemStart).trimmed(); !item.isEmpty())
                lists.back().push_back(item);
            itemStart = i + 1;
            if (c == ']') {
                open.pop_back();
                outline += c;
            }
            continue;
        }
        if (c == '"')
            inText = true;
        else if (c == '{' || c == '[')
            open.push_back(c);
        else if ((c == '}' || c == ']') && !open.empty())
            open.pop_back();
        if (!withinItem)
            outline += c;
        if (!withinItem && withinList()) {
            lists.emplace_back();
            itemStart = i + 1;
        }
    }

    auto value = parse(outline);
    // Members keep their order, so the nth list of the outline takes the nth entry of `lists`. A
    // repeated key whose lists replace each other leaves fewer members than entries, and the count
    // below then refuses the whole.
    std::size_t next = 0;
    if (value && value->is_object()) {
        for (auto& [key, member] : value->get_ref<Json::object_t&>()) {
            if (!member.is_array() || next == lists.size())
                continue;
            for (const QByteArrayView item : lists[next]) {
                // Parsed alone, an item may nest 128 levels; with two around it, only 126 still
                // fit.
                if (auto read = parse(item); read && fits(*read, 2))  // Within the object, and within the list.
                    member.push_back(std::move(*read));
            }
            ++next;
        }
    }
    if (!value || !value->is_object() || next != lists.size()) {
        if (problem)
            *problem = found;
        return std::nullopt;
    }
    return value;
}

QByteArray encode(const Json& value, int indent)
{
    // Invalid UTF-8 becomes the replacement character; the library's default handler would throw.
    return QByteArray::fromStdString(value.dump(indent, ' ', false, Json::error_handler_t::replace));
}

bool fits(const Json& value, std::size_t enclosing)
{
    if (!value.is_structured())
        return true;
    // `enclosing` counts the containers around `value`: at 127 it is itself the 128th level and
    // still passes, at 128 even an empty list fails.
    if (enclosing >= kMaxDepth || (value.is_object() && value.size() > kMaxMembers))
        return false;
    return std::ranges::all_of(value, [&](const Json& inner) { return fits(inner, enclosing + 1); });
}

qsizetype trim(Json& value, std::size_t enclosing)
{
    if (!value.is_structured())
        return 0;
    // Only a caller's own value can get here, since the deepest level drops its nested containers
    // before the recursion below.
    if (enclosing >= kMaxDepth) {
        value = nullptr;
        return 1;
    }
    const bool deepest = enclosing + 1 == kMaxDepth;  // Its members and items can only be plain values.
    const auto tooDeep = [deepest](const Json& inner) { return deepest && inner.is_structured(); };
    qsizetype left = 0;
    if (value.is_object()) {
        auto& members = value.get_ref<Json::object_t&>();
        if (std::ssize(members) > kMaxMembers ||
            (deepest && std::ranges::any_of(members, tooDeep, &Json::object_t::value_type::second))) {
            Json::object_t kept;  // Its members' keys are constant, so they are moved into a new object.
            for (auto& [key, inner] : members) {
                // A member nested too deep takes no place among those kept. Of 20,003 plain
                // members the last 3 are left out; a dropped container counts as one, whatever it
                // holds.
                if (std::ssize(kept) == kMaxMembers || tooDeep(inner))
                    ++left;
                else
                    kept.emplace_back(key, std::move(inner));
            }
            value = std::move(kept);
        }
    } else {
        left += std::erase_if(value.get_ref<Json::array_t&>(), tooDeep);
    }
    for (Json& inner : value)
        left += trim(inner, enclosing + 1);
    return left;
}

// The result refers into `object` or to the shared null, so it must not be used after `object` is
// gone, as happens with a temporary.
const Json& member(const Json& object, std::string_view key)
{
    static const Json null;
    for (const auto& [name, value] : members(object)) {
        if (name == key)
            return value;
    }
    return null;
}

const Json::array_t& elements(const Json& value)
{
    static const Json::array_t none;
    return value.is_array() ? value.get_ref<const Json::array_t&>() : none;
}

const Json::object_t& members(const Json& value)
{
    static const Json::object_t none;
    return value.is_object() ? value.get_ref<const Json::object_t&>() : none;
}

std::optional<QString> text(const Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    return QString::fromStdString(value.get_ref<const std::string&>());
}

std::optional<qint64> integer(const Json& value)
{
    if (!value.is_number_integer())
        return std::nullopt;
    // The parser stores non-negative numbers as unsigned. 9223372036854775808 is one past the
    // largest qint64 and would come out negative.
    if (value.is_number_unsigned() && value.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return value.get<qint64>();
}

std::optional<double> number(const Json& value)
{
    return value.is_number() ? std::optional(value.get<double>()) : std::nullopt;
}

std::optional<bool> boolean(const Json& value)
{
    return value.is_boolean() ? std::optional(value.get<bool>()) : std::nullopt;
}

// The number 1 and the text "true" both count as false, as does the null that `member` gives for a
// missing key.
bool isTrue(const Json& value)
{
    return boolean(value).value_or(false);
}

// All or nothing: ["a", 1] gives none, whereas an empty list gives an empty list.
std::optional<QStringList> texts(const Json& value)
{
    if (!value.is_array())
        return std::nullopt;
    QStringList list;
    for (const Json& element : value) {
        const auto entry = text(element);
        if (!entry)
            return std::nullopt;
        list.append(*entry);
    }
    return list;
}

QString textForm(const Json& value)
{
    return value.is_string() ? *text(value) : QString::fromUtf8(encode(value));
}

}  // namespace kivo::json
