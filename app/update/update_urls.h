#pragma once

#include "app/base/url.h"

// The addresses of the update host and of its mirror.

namespace kivo {

Url manifestUrl(bool beta);
bool isOnUpdateHost(const Url& url);

/// Only files at the update host's root are mirrored.
std::optional<Url> mirrorUrlFor(const Url& url, bool beta);
/// The way back, for an address on the mirror.
std::optional<Url> ownServerUrlFor(const Url& url);

}  // namespace kivo
