/*
 * Turns cabinet requests into HTTP messages and hands them to the transport. The access token
 * comes in with each call and nothing here keeps it. Text from outside has to pass through
 * `pathSegment` before it joins a path.
 */
#include "app/account/cabinet/client.h"

#include "app/base/codecs.h"
#include "app/net/user_agent.h"
#include "app/servers/access_grant.h"

namespace kivo {

std::optional<QString> pathSegment(const QString& text)
{
    // Dots need no escaping, so "." and ".." would stay as they are and resolve to another path.
    if (text.isEmpty() || text == u"." || text == u"..")
        return std::nullopt;
    return percentEncode(text);
}

QString cabinetPage(const QString& path)
{
    // The leading slash resolves from the root of the host, not below the API's path.
    return cabinetApiRoot().resolved(QString('/' + path)).value().toString();
}

CabinetClient::CabinetClient(Platform platform, FetchCores& fetchCores)
    : system_(platform.system), transport_(platform.network, fetchCores)
{}

Task<CabinetAnswer> CabinetClient::send(const CabinetRequest& request, const std::optional<QString>& accessToken)
{
    HttpRequest message{.url = cabinetApiRoot().resolved(request.path).value(),
                        .headers = {{"user-agent", userAgent(system_)}, {"accept", "application/json"}},
                        .method = request.method};
    if (accessToken)
        message.headers.append({"authorization", "Bearer " + *accessToken});
    if (!request.body.is_null())
        message.setJsonBody(request.body);
    return transport_.send(std::move(message));
}

void CabinetClient::logout(const QString& refreshToken)
{
    // `orNone` swallows a failure.
    spawn(orNone(send(CabinetRequest::post("auth/logout", {{"refresh_token", refreshToken}}))));
}

}  // namespace kivo
