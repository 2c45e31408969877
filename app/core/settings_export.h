#pragma once

// The file that carries sections of the settings to another computer.

#include "app/core/settings_values.h"

namespace kivo {

/// The section that the split-tunnelling page exports and imports. The format also has "interface" and "other".
inline const QString kSplitSection = "split";

/// The largest file that the import reads: a larger one is taken for another's.
inline constexpr qint64 kLargestSettingsExport = 1024 * 1024;

/// The file's bytes for the chosen sections, within what the import reads: the last entries of the longest lists are
/// left out of a file that would be larger, with a log line.
QByteArray buildSettingsExport(const SettingsValues& values, const QStringList& chosen);

/// The sections that the file holds; none when it is no settings file.
QStringList exportSections(const Json& file);

/// The keys that a section carries, in the file's order, with those that only old versions wrote.
QStringList exportSectionKeys(const QString& section);

/// The current preferences with each chosen section that the file holds replaced whole: a key that the file lacks
/// returns to its default. None when the file holds none of them, or a value of the wrong kind. A rule that a new rule
/// could not be, and a blocked LAN device that is no IP address, are left out and logged, as when the file is read.
std::optional<Preferences> importedPreferences(const SettingsValues& current, const Json& file,
                                               const QStringList& chosen);

}  // namespace kivo
