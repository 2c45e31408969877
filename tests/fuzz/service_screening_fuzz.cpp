// What the screening lets through must be JSON to an independent parser, which must find nothing forbidden in it.

#include "service/portable/config_screening.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <regex>

using nlohmann::json;

static bool holdsForbiddenSetting(const json& value)
{
    static const std::regex forbidden("api|env|geodata|masterkeylog|certificatefile|keyfile|masquerade|"
                                      "xdrivesettings|remotefolder|script|dssettings|dnslog|webhook|fallbacks|reverse",
                                      std::regex::icase);
    static const std::regex logFile("access|error", std::regex::icase);
    static const std::regex listen("listen", std::regex::icase);
    static const std::regex address("[0-9a-fA-F.:\\[\\]]+");
    if (!value.is_structured())
        return false;
    for (const auto& [key, member] : value.items()) {
        const bool namesFile = std::regex_match(key, logFile) && member != "" && member != "none";
        const bool namesSocket = std::regex_match(key, listen) &&
                                 !(member.is_string() && std::regex_match(member.get<std::string>(), address));
        if (namesFile || namesSocket || std::regex_match(key, forbidden) || holdsForbiddenSetting(member))
            return true;
    }
    return false;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    if (!kivo::service::ScreenCoreConfig(text).empty())
        return 0;

    // The parser also judges encodings, surrogates and the range of numbers, which the screening leaves to the core.
    std::ranges::replace_if(text, [](unsigned char byte) { return byte >= 0x80; }, '?');
    try {
        if (holdsForbiddenSetting(json::parse(text)))
            std::abort();
    } catch (const json::out_of_range&) {
    } catch (const json::parse_error& error) {
        if (std::string_view(error.what()).find("surrogate") == std::string_view::npos)
            throw;
    }
    return 0;
}
