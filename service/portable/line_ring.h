#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <string_view>

namespace kivo::service {

/// The most recent lines of a log. Safe to use from several threads.
class LineRing {
public:
    explicit LineRing(size_t capacity) : capacity_(capacity) {}

    void Append(std::string line);

    /// Empties the ring and returns its lines, oldest first, joined by `separator`. Leading empty lines vanish.
    std::string Take(std::string_view separator);

    void Clear();

private:
    const size_t capacity_;
    std::mutex mutex_;
    std::deque<std::string> lines_;
};

}  // namespace kivo::service
