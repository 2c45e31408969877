#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kivo::runner {

/// The user's own proxy settings, as the app saved them before it replaced them. An absent text had no value.
struct ProxyBackup {
    bool enable = false;
    std::optional<std::u16string> server;
    std::optional<std::u16string> override;

    bool operator==(const ProxyBackup&) const = default;
};

/// An empty or malformed text reads as "no proxy".
ProxyBackup ParseProxyBackup(std::u16string_view json);

/// The decoded string that follows the first "key" of the text. Enough for the flat object that the app writes.
std::optional<std::u16string> FindJsonStringValue(std::u16string_view json, std::u16string_view key);

}  // namespace kivo::runner
