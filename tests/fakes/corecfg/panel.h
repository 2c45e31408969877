#pragma once

// Pieces of what a subscription's panel sends, and ways to look at the documents made from them.

#include "app/base/json.h"
#include "app/model/server_link.h"
#include "app/model/template_set.h"
#include "tests/fakes/base/printers.h"

#include <QStringList>

namespace kivo {

inline Json operator""_ordered(const char* text, std::size_t size)
{
    return Json::parse(text, text + size);
}

/// A VLESS server on port 443, named like its host.
inline ServerEntry serverAt(const QString& host)
{
    return parseServerLink("vless://id@" + host + ":443").value();
}

/// An outbound to `serverAt(host)`, with the members of `extra` merged in.
inline Json outboundTo(const QString& host, const Json& tag, const Json& extra = Json::object())
{
    const Json user = {{"id", "id"}, {"encryption", "none"}};
    const Json endpoint = {{"address", host}, {"port", 443}, {"users", Json::array({user})}};
    Json outbound = {{"tag", tag}, {"protocol", "vless"}, {"settings", {{"vnext", Json::array({endpoint})}}}};
    outbound.merge_patch(extra);
    return outbound;
}

inline Json dialingThrough(const char* tag)
{
    return {{"streamSettings", {{"sockopt", {{"dialerProxy", tag}}}}}};
}

inline Json panelConfig(Json::array_t outbounds, Json rest = Json::object())
{
    rest["outbounds"] = std::move(outbounds);
    return rest;
}

inline ServerTemplate panelTemplate(Json::array_t outbounds, Json rest = Json::object())
{
    return std::make_shared<const Json>(panelConfig(std::move(outbounds), std::move(rest)));
}

/// One member of each item of a list, as texts joined by blanks.
inline QString column(const Json& list, const char* key = "tag")
{
    QStringList texts;
    for (const Json& item : list)
        texts.append(json::textForm(json::member(item, key)));
    return texts.join(' ');
}

}  // namespace kivo
