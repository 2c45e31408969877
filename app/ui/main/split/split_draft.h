#pragma once

#include "app/core/settings_values.h"
#include "app/corecfg/geo_catalog.h"
#include "app/corecfg/split_routing.h"

#include <variant>

namespace kivo {

/// The value of a program that goes around the VPN, in place of a server key.
inline const QString kWithoutVpn = "direct";

/// The split-tunnelling settings as the user is editing them: its rules hold their values as typed, blank ones too.
struct SplitDraft : SplitChoices {
    static SplitDraft of(const Preferences& stored);

    /// Both skip a name that is listed already, in whatever case, or that no rule could carry.
    void addPrograms(const QStringList& names);
    void addProgramServers(const QStringList& names, const QString& serverKey);

    bool differsFrom(const Preferences& stored) const;

    /// The settings to store, or the text for the user of the first thing that is wrong.
    std::variant<SplitChoices, QString> checked(const GeoCatalog& catalog) const;
};

/// "geosite:name" and then "geoip:name" for every list, in order.
QStringList geoCatalogEntries(const GeoCatalog& catalog);

}  // namespace kivo
