#pragma once

namespace kivo::runner {

/// Puts back the proxy settings that the app saved before it pointed Windows at its core, for when the app cannot do
/// so itself. The backup is deleted only once all of it is in the registry; without a readable one nothing changes.
void RestoreSystemProxy();

}  // namespace kivo::runner
