#pragma once

// Reading core configurations that come from outside, where any member may be missing or of any type.

#include "app/base/error.h"
#include "app/base/json.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <ranges>

namespace kivo {

using json::member;

/// A member of a panel's configuration has the wrong JSON type.
class ConfigTypeError : public FormatError {
public:
    using FormatError::FormatError;
};

/// The member when it is a list, an object or a text; null when it is absent. Otherwise they throw `ConfigTypeError`.
const Json& expectList(const Json& object, const char* key);
const Json& expectObject(const Json& object, const char* key);
const Json& expectText(const Json& object, const char* key);

/// The member, to be changed in place, when it is a list or an object; else null.
Json* editableList(Json& object, const char* key);
Json* editableObject(Json& object, const char* key);

/// The items of a list that are objects.
inline auto objectsOf(const Json& list)
{
    return json::elements(list) | std::views::filter([](const Json& item) { return item.is_object(); });
}

/// A new list of the items that are objects.
Json copyObjects(const Json& list);

/// The first item of a list that passes the test, or null.
template <class Test>
const Json* findItem(const Json& list, Test test)
{
    const auto& items = json::elements(list);
    const auto found = std::ranges::find_if(items, test);
    return found == items.end() ? nullptr : &*found;
}

/// The first item of a list with this "tag", or null.
const Json* findTagged(const Json& list, const QString& tag);

/// Adds a member that the object is known not to have, without searching for it: that would make copying a large
/// object quadratic.
void appendMember(Json& object, std::string key, Json value);

/// Keeps the servers and the static hosts of a "dns" section that pass the tests. The first may change its server.
void retainDnsEntries(Json& dns, const std::function<bool(Json&)>& keepServer,
                      const std::function<bool(const QString&)>& keepHost);

/// The object without its members that are null.
Json dropNullValues(Json object);

inline bool isOneOf(QStringView text, std::initializer_list<QStringView> choices)
{
    return std::ranges::find(choices, text) != choices.end();
}

}  // namespace kivo
