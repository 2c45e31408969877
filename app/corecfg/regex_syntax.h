#pragma once

// The core compiles "regexp:" values with Go's engine, which takes far less than ours: one pattern that it refuses
// keeps the core from starting, while ours compiles it without a word.

#include <QStringView>

namespace kivo {

/// Whether the pattern keeps to the syntax of the core's engine. It refuses what that engine has no notion of:
/// look-arounds, back-references, possessive quantifiers and any other repetition of a repetition, atomic groups,
/// recursion, conditionals, "\K", "\G" and the other escapes that it does not know, and counts above 1000. Whether
/// the rest is well formed is for a compiler to say.
bool isCoreRegexSyntax(QStringView pattern);

}  // namespace kivo
