/*
 * Reads and edits JSON whose members can be missing or of an unexpected type. The strict readers
 * share one check that throws on a wrong type, while the editable variants give null instead, so a
 * caller chooses between refusing a document and skipping a part of it. The filtering functions
 * build a new container in the old order instead of erasing in place.
 */
#include "app/corecfg/config_json.h"

namespace kivo {
namespace {

const Json& expect(const Json& object, const char* key, Json::value_t type)
{
    const Json& value = member(object, key);
    // Null passes as absent, so `"servers": null` and no "servers" at all are the same to the
    // callers.
    if (!value.is_null() && value.type() != type) {
        throw ConfigTypeError(QString("\"%1\" in a server template must be of type %2, not %3")
                                  .arg(key, Json(type).type_name(), value.type_name()));
    }
    return value;
}

}  // namespace

const Json& expectList(const Json& object, const char* key)
{
    return expect(object, key, Json::value_t::array);
}

const Json& expectObject(const Json& object, const char* key)
{
    return expect(object, key, Json::value_t::object);
}

const Json& expectText(const Json& object, const char* key)
{
    return expect(object, key, Json::value_t::string);
}

Json* editableList(Json& object, const char* key)
{
    // Checked before indexing, since `operator[]` on a non-const object would add a missing key
    // with a null value.
    return member(object, key).is_array() ? &object[key] : nullptr;
}

Json* editableObject(Json& object, const char* key)
{
    return member(object, key).is_object() ? &object[key] : nullptr;
}

Json copyObjects(const Json& list)
{
    Json copy = Json::array();
    for (const Json& item : objectsOf(list))
        copy.push_back(item);
    return copy;
}

const Json* findTagged(const Json& list, const QString& tag)
{
    const Json wanted = tag;
    // Compared as JSON values, so an item without a tag, or with a number for one, never matches.
    return findItem(list, [&](const Json& item) { return member(item, "tag") == wanted; });
}

void appendMember(Json& object, std::string key, Json value)
{
    object.get_ref<Json::object_t&>().emplace_back(std::move(key), std::move(value));
}

void retainDnsEntries(Json& dns, const std::function<bool(Json&)>& keepServer,
                      const std::function<bool(const QString&)>& keepHost)
{
    if (Json* servers = editableList(dns, "servers")) {
        Json kept = Json::array();
        for (Json& server : *servers) {
            // Tested before the move, so that what the test changes in the server is kept.
            if (keepServer(server))
                kept.push_back(std::move(server));
        }
        *servers = std::move(kept);
    }
    if (Json* hosts = editableObject(dns, "hosts")) {
        Json kept = Json::object();
        for (const auto& [host, addresses] : json::members(*hosts)) {
            if (keepHost(QString::fromStdString(host)))
                appendMember(kept, host, addresses);
        }
        *hosts = std::move(kept);
    }
}

Json dropNullValues(Json object)
{
    Json kept = Json::object();
    // Only the top level is filtered: a null inside a nested value stays.
    for (auto& [key, value] : object.get_ref<Json::object_t&>()) {
        if (!value.is_null())
            appendMember(kept, key, std::move(value));
    }
    return kept;
}

}  // namespace kivo
