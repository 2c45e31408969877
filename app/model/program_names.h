#pragma once

#include <QStringList>

#include <optional>

namespace kivo {

/// "name.exe" for a program's name or path; none when it holds characters that a rule cannot carry.
std::optional<QString> normalizeProgramName(const QString& text);

/// The programs of a typed or pasted list, separated by line feeds, commas or semicolons: each once, whatever its case.
QStringList normalizeProgramList(const QString& text);

}  // namespace kivo
