/*
 * Builds the addresses of the channel manifests and maps files between the update host and its
 * mirror, which keeps each channel in a folder of its own.
 */
#include "app/update/update_urls.h"

#include "common/operator_profile.h"

namespace kivo {
namespace {

using operator_profile::kUpdateHost;
using operator_profile::kUpdateMirror;

Url atUpdateHost(const QString& name)
{
    return {.scheme = "https", .host = kUpdateHost, .path = '/' + name};
}

}  // namespace

Url manifestUrl(bool beta)
{
    return atUpdateHost(beta ? "windows-beta.json" : "windows.json");
}

bool isOnUpdateHost(const Url& url)
{
    return url.isHttps() && url.host == kUpdateHost;
}

std::optional<Url> mirrorUrlFor(const Url& url, bool beta)
{
    // For the release channel "/app.exe" becomes "release/app.exe" after the mirror's prefix;
    // "/old/app.exe" has two slashes and gives none.
    if (!isOnUpdateHost(url) || url.path.count(u'/') != 1 || url.path == u"/")
        return std::nullopt;
    return Url::parse(QString(kUpdateMirror) + (beta ? "test" : "release") + url.path);
}

std::optional<Url> ownServerUrlFor(const Url& url)
{
    if (!url.toString().startsWith(kUpdateMirror))
        return std::nullopt;
    // Only the last segment is kept, so both channel folders lead back to the host's root.
    return atUpdateHost(url.path.section(u'/', -1));
}

}  // namespace kivo
