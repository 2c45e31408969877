#pragma once

#include "app/account/cabinet/answer.h"
#include "app/account/cabinet/bypass_route.h"

namespace kivo {

/// Carries one request to the cabinet, directly or through a bypass server. The routes race for the connection only:
/// the request is written once, on the winner, and never repeated, because a refresh token works a single time.
class CabinetTransport {
public:
    CabinetTransport(Network& network, FetchCores& fetchCores);

    /// The answer, whatever its status. Fails with CabinetOfflineError.
    Task<CabinetAnswer> send(HttpRequest request);

private:
    Task<OpenRoute> chooseRoute(Url url);
    Task<OpenRoute> openDirect(Url url);

    HttpClient directClient_;
    BypassRoute bypass_;
    std::optional<Stopwatch> lastDirectFailure_;
};

}  // namespace kivo
