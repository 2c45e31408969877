#pragma once

// The core's own table of the keys it reads and their types (xray_schema.tsv, compiled in), and a judge of JSON by it.
// The core reads names whatever their letter case and ignores a name it does not know, but it refuses a whole
// document for a value of the wrong JSON type, a value outside its enumeration, a required value left out, and it
// crashes on a null where it needs an object.

#include "app/base/json.h"

#include <QString>

#include <optional>
#include <string_view>

namespace kivo {

/// Why the core would refuse what it reads as `object` of its table: "<path>: <why>", where the path begins with
/// `path`, such as "outbounds[0].streamSettings.sockopt.mark: a number is needed, not "x"". None when it takes it.
/// The objects are the table's: "outbound", "dns", "routing.balancer", "policy" and the like.
std::optional<QString> schemaRefusal(std::string_view object, const Json& value, const QString& path);

/// The member as the core finds it: under its name in any case, the last one when there are several; none when absent.
const Json* findMemberAnyCase(const Json& object, std::string_view name);
/// The same member, or null when it is absent.
const Json& memberAnyCase(const Json& object, std::string_view name);

}  // namespace kivo
