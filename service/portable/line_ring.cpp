/*
 * Keeps the newest lines of a log under one mutex: a line appended beyond the capacity pushes out
 * the oldest, and taking the text swaps in an empty deque under the same lock, so no line is
 * returned twice.
 */
#include "service/portable/line_ring.h"

#include <utility>

namespace kivo::service {

void LineRing::Append(std::string line)
{
    const std::scoped_lock lock(mutex_);
    lines_.push_back(std::move(line));
    if (lines_.size() > capacity_)
        lines_.pop_front();
}

std::string LineRing::Take(std::string_view separator)
{
    const std::scoped_lock lock(mutex_);
    std::string text;
    for (const std::string& line : std::exchange(lines_, {})) {
        if (!text.empty())
            text += separator;
        text += line;
    }
    return text;
}

void LineRing::Clear()
{
    const std::scoped_lock lock(mutex_);
    lines_.clear();
}

}  // namespace kivo::service
