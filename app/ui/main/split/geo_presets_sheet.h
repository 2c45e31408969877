#pragma once

#include "app/corecfg/geo_catalog.h"

namespace kivo::ui {

/// What a well-known list of the geo data holds; empty for any other.
QString geoEntryDescription(const QString& entry);

/// Lists every entry of the geo data, for copying into a rule.
void showGeoPresetsSheet(const GeoCatalog& catalog);

}  // namespace kivo::ui
