#include "app/servers/subscription_link.h"

#include "app/core/i18n.h"
#include "app/model/errors.h"
#include "common/operator_profile.h"

namespace kivo {
namespace {

QString withoutTrailingSlashes(QString path)
{
    while (path.endsWith(u'/'))
        path.chop(1);
    return path;
}

}  // namespace

Url checkSubscriptionLink(const QString& text)
{
    const auto link = Url::parse(text.trimmed());
    if (!link || !link->isHttps() || link->host.isEmpty() || link->path.isEmpty())
        throw SubscriptionError(i18n::tr("Это не похоже на ссылку подписки (нужен https://…)"));

    const QString host = operator_profile::kSubscriptionHost;
    if (link->host != host)
        throw SubscriptionError(
            i18n::trArgs("Приложение работает только с подписками KivoVPN: ссылка должна начинаться с https://{host}/",
                         {{"host", host}}));
    return *link;
}

Url jsonAddressOf(Url link)
{
    link.path = withoutTrailingSlashes(link.path) + "/json";
    return link;
}

QString shortNetworkError(const std::exception& error, const Url& link)
{
    QString text = errorText(error);
    const QString sent = link.requestTarget();
    // Without its slashes the path is also found within the "/json" address.
    for (const QString& path : {sent.section(u'?', 0, 0), link.path}) {
        if (const QString secret = withoutTrailingSlashes(path); !secret.isEmpty())
            text.replace(secret, "/…");
    }
    for (const QString& query : {sent.section(u'?', 1), link.query.value_or("")}) {
        if (!query.isEmpty())
            text.replace(query, "…");
    }
    return text;
}

}  // namespace kivo
