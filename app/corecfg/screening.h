#pragma once

// JSON from a subscription ends up in a document that the core may run as SYSTEM. Screening silently removes whatever
// could make the core read, write or run anything, and is at least as strict as the service, which refuses a whole
// document for one such member. It never fails.

#include "app/base/json.h"

#include <span>
#include <string_view>

namespace kivo {

/// The object with each member that `names` holds in some case under that name: the core reads names without regard
/// to case. Of two names for one member, the later wins, as in the core. Empty for a value that is no object.
Json withMemberNames(const Json& object, std::span<const std::string_view> names);

/// The document with each section that a template may bring under our name for it, in whatever case it was written.
Json withSectionNames(const Json& document);

/// The sections that a template may bring, screened.
Json screenTemplateDocument(const Json& document);

/// One screened value, such as the JSON of a link parameter.
Json screenJsonFragment(const Json& value);

}  // namespace kivo
