#pragma once

namespace kivo::service {

/// The body of the pipe thread: serves one client at a time until the service stops, and leaves neither a core nor
/// a block behind.
void RunPipeServer();

/// Connects and leaves at once, so that a server which is waiting for a client looks at its signals again.
void WakePipeServer();

}  // namespace kivo::service
