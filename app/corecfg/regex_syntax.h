#pragma once

// The core compiles "regexp:" values with Go's engine, which takes far less than ours: one pattern that it refuses
// keeps the core from starting, while ours compiles it without a word.

#include <QStringView>

namespace kivo {

/// Whether the core's engine reads the pattern. It refuses what that engine has no notion of: look-arounds,
/// back-references, possessive quantifiers and any other repetition of a repetition, atomic groups, recursion,
/// conditionals, comments, "\K", "\G" and the other escapes that it does not know, "\x" without two hexadecimal digits
/// or braces, class names that it lacks or writes in another case ("\p{greek}", "[:Alpha:]"); and counts that make more
/// than 1000 copies of a piece, alone or multiplied by the counts around them ("(a{2}){501}"). Its time grows with the
/// pattern's length alone.
bool isCoreRegexSyntax(QStringView pattern);

}  // namespace kivo
