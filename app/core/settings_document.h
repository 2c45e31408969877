#pragma once

#include "app/core/settings_values.h"

namespace kivo {

/// The JSON object that holds the values. Most keys are left out while they have their default.
Json settingsDocument(const SettingsValues& values);

struct SettingsReading {
    SettingsValues values;
    /// "key: reason" for each key that holds what no version of the app wrote. Those keys alone have their defaults.
    QStringList problems;
    /// The user rules, as stored, that no longer pass the check that a new rule must pass. They alone are left out.
    QStringList refusedRules;
    /// The blocked LAN devices, as stored, that are no IP address. They alone are left out.
    QStringList refusedLanAddresses;
};

/// Reads the current keys and those of old versions. Never throws.
SettingsReading readSettingsDocument(const Json& document);

/// Logs the entries that the reading left out.
void logDroppedEntries(const SettingsReading& reading);

/// The keys of the preferences, in the document's order, each with the section of a settings export that carries it,
/// or none for those that belong to this computer.
QList<std::pair<QString, std::optional<QString>>> preferenceKeys();

}  // namespace kivo
