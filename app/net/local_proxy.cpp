/*
 * Makes one account on first use, which every later call shares, and encodes it as an HTTP Basic
 * authorization value.
 */
#include "app/net/local_proxy.h"

#include "app/base/crypto.h"

namespace kivo {

QByteArray LocalProxyCredentials::basicAuthorization() const
{
    return "Basic " + (user + ':' + password).toUtf8().toBase64();
}

const LocalProxyCredentials& localProxyCredentials()
{
    static const LocalProxyCredentials credentials{"kivo" + randomHexToken().first(8), randomHexToken()};
    return credentials;
}

}  // namespace kivo
