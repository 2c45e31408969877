#pragma once

#include <string>
#include <utility>

namespace kivo::service {

/// The outcome of an operation: success, or the English text that the client receives after "ERR ".
struct [[nodiscard]] Status {
    std::string error;

    bool Ok() const { return error.empty(); }
};

inline Status Success()
{
    return {};
}

inline Status Failure(std::string text)
{
    return {std::move(text)};
}

/// A failure that carries a system code: "<text>, error <code>". The code's type decides whether it has a sign.
template <class Code>
Status Failure(const std::string& text, Code code)
{
    return {text + ", error " + std::to_string(code)};
}

}  // namespace kivo::service
