#pragma once

#include <QString>

namespace kivo {

/// The country of a two-letter code in the UI language; for one that is not in the table, the code in capitals.
QString countryName(const QString& code);

}  // namespace kivo
