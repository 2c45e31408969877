#pragma once

#include "app/account/cabinet/transport.h"
#include "app/platform/platform.h"

namespace kivo {

struct CabinetRequest {
    QString method;
    QString path;  ///< Under the API root. Outside text goes into it through `pathSegment`.
    Json body;     ///< Null for none.

    static CabinetRequest get(const QString& path) { return {"GET", path}; }
    static CabinetRequest post(const QString& path, Json body = nullptr) { return {"POST", path, std::move(body)}; }
};

/// The text as one segment of a path; none for a text that would lead to another path instead.
std::optional<QString> pathSegment(const QString& text);

/// A page of the cabinet's web site, for the browser.
QString cabinetPage(const QString& path = {});

/// Speaks to the cabinet's REST API. It holds no token: calls on behalf of the account go through `CabinetCalls`.
class CabinetClient {
public:
    CabinetClient(Platform platform, FetchCores& fetchCores);

    /// The answer, whatever its status. Fails with CabinetOfflineError.
    Task<CabinetAnswer> send(const CabinetRequest& request, const std::optional<QString>& accessToken = {});

    /// Revokes the token without waiting, and whether or not that works.
    void logout(const QString& refreshToken);

private:
    const System& system_;
    CabinetTransport transport_;
};

}  // namespace kivo
