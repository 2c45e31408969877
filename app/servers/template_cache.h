#pragma once

// The text in which a template set is kept between runs. A panel's templates mostly differ in their outbounds alone,
// so the rest is stored once.

#include "app/model/template_set.h"

#include <QString>

namespace kivo {

/// The set's reasons are not kept.
QString encodeTemplateCache(const TemplateSet& set);

/// The empty set for a text that is not a cache of this version; a damaged template or group alone is left out.
TemplateSet decodeTemplateCache(const QString& text);

}  // namespace kivo
