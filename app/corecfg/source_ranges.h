#pragma once

#include <QStringList>

namespace kivo {

/// The fewest CIDR blocks that cover every address outside the private, loopback and link-local ranges: the sources
/// that LAN sharing must not serve. It is spelled out so that this does not hang on a geo data file.
const QStringList& nonPrivateSourceRanges();

}  // namespace kivo
