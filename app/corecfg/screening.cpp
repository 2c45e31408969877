#include "app/corecfg/screening.h"

#include "app/corecfg/config_json.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace kivo {
namespace {

constexpr int kMaxDepth = 48;

constexpr std::string_view kAllowedSections[] = {
    "outbounds", "routing", "dns", "fakedns", "policy", "observatory", "burstObservatory",
};

// In lower case: the core reads member names without regard to case.
constexpr std::string_view kForbiddenKeys[] = {
    "api",           "env",        "geodata",        "masterkeylog", "certificatefile",
    "keyfile",       "masquerade", "xdrivesettings", "remotefolder", "script",
    "dssettings",    "dnslog",     "webhook",        "fallbacks",    "reverse",
    "allowinsecure",
};

bool isPlainKey(std::string_view key)
{
    return std::ranges::all_of(key, [](char c) { return c >= ' ' && c <= '~' && c != '"' && c != '\\'; });
}

// "listen" could name a socket file, "access" and "error" a file to write.
bool isAllowedMember(std::string_view key, const Json& value)
{
    if (!isPlainKey(key))
        return false;

    const std::string name = QByteArrayView(key).toByteArray().toLower().toStdString();
    if (name == "listen") {
        const auto* address = value.get_ptr<const std::string*>();
        return address && !address->empty() &&
               address->find_first_not_of("0123456789abcdefABCDEF.:[]") == std::string::npos;
    }
    if (name == "access" || name == "error")
        return value == "" || value == "none";
    return std::ranges::count(kForbiddenKeys, name) == 0;
}

Json screenJsonValue(const Json& value, int depth)
{
    if (value.is_primitive())
        return value;

    Json screened(value.type());
    if (depth == kMaxDepth)
        return screened;

    if (value.is_array()) {
        for (const Json& item : value)
            screened.push_back(screenJsonValue(item, depth + 1));
        return screened;
    }
    screened.get_ref<Json::object_t&>().reserve(value.size());
    for (const auto& [key, item] : json::members(value)) {
        if (isAllowedMember(key, item))
            appendMember(screened, key, screenJsonValue(item, depth + 1));
    }
    return screened;
}

}  // namespace

Json withMemberNames(const Json& object, std::span<const std::string_view> names)
{
    Json named = Json::object();
    for (const auto& [key, value] : json::members(object)) {
        const auto found = std::ranges::find_if(names, [&](std::string_view name) {
            return QByteArrayView(key).compare(QByteArrayView(name), Qt::CaseInsensitive) == 0;
        });
        named[found == names.end() ? key : std::string(*found)] = value;
    }
    return named;
}

Json withSectionNames(const Json& document)
{
    return withMemberNames(document, kAllowedSections);
}

Json screenTemplateDocument(const Json& document)
{
    const Json named = withSectionNames(document);
    Json screened = Json::object();
    for (const auto& [key, section] : json::members(named)) {
        if (std::ranges::count(kAllowedSections, key) > 0)
            screened[key] = screenJsonValue(section, 1);
    }
    return screened;
}

Json screenJsonFragment(const Json& value)
{
    return screenJsonValue(value, 1);
}

}  // namespace kivo
