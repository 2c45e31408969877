#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace kivo {

/// Keeps the order of members and tells whole numbers from reals; our formats rely on both.
using Json = nlohmann::ordered_json;

/// Access for JSON from outside: nothing here throws, and a value of another kind is simply none.
namespace json {

/// How deep `parse` lets values nest, and how many members it lets an object have. Whatever the app stores must stay
/// within them, or the next start cannot read it: a writer checks what it writes by `fits` or `trim`.
inline constexpr std::size_t kMaxDepth = 128;  // Copying and writing a value recurse.
inline constexpr int kMaxMembers = 20'000;     // An ordered object finds its keys by linear search.

/// None when the bytes are not JSON in UTF-8, or are nested or crowded beyond the bounds above; then `problem`, when
/// given, says which.
std::optional<Json> parse(QByteArrayView bytes, QString* problem = nullptr);
/// As `parse` for an object of lists, but when the whole lies past the bounds, each item of those lists is read by
/// itself: an item past them, or not JSON, costs only itself. None when the rest is not such an object.
std::optional<Json> parseItemByItem(QByteArrayView bytes, QString* problem = nullptr);
/// Compact UTF-8, or indented by so many blanks.
QByteArray encode(const Json& value, int indent = -1);

/// Whether `value`, written inside so many lists and objects, would be read back by `parse`.
bool fits(const Json& value, std::size_t enclosing = 0);
/// Leaves out what `parse` would refuse: every member past the bound of its object, and every member or item nested
/// too deep. `value` itself is set to null when it cannot stand there at all. Gives how many were left out.
qsizetype trim(Json& value, std::size_t enclosing = 0);

/// The member, or null when `object` is no object or lacks it.
const Json& member(const Json& object, std::string_view key);
/// The value itself when it is a list, else an empty list: for range-for loops.
const Json::array_t& elements(const Json& value);
/// The same for an object's (key, value) pairs.
const Json::object_t& members(const Json& value);

std::optional<QString> text(const Json& value);
/// Whole numbers only: 5.0 and "5" are none.
std::optional<qint64> integer(const Json& value);
std::optional<double> number(const Json& value);
std::optional<bool> boolean(const Json& value);
bool isTrue(const Json& value);
/// None unless the value is a list of nothing but texts.
std::optional<QStringList> texts(const Json& value);
/// A text as it is, anything else as its JSON.
QString textForm(const Json& value);

}  // namespace json
}  // namespace kivo

/// Lets a QString, and any list of them, stand wherever a Json is expected.
template <>
struct nlohmann::adl_serializer<QString> {
    static void to_json(kivo::Json& value, const QString& text) { value = text.toStdString(); }
};
