#pragma once

#include "app/base/json.h"
#include "app/model/server_entry.h"
#include "app/model/template_set.h"

#include <QStringList>

namespace kivo {

/// The template to connect to a server with, or null. `autoGroup` is the group in use while the choice is automatic,
/// and null while a fixed server is chosen; its template comes first.
ServerTemplate templateForServer(const TemplateSet& templates, const AutoGroup* autoGroup, const ServerEntry& server);

/// A group's template narrowed to one of its servers, as the app does the choosing and not the core's balancer. Null
/// when the server is not among its outbounds.
ServerTemplate pinTemplateToServer(const Json& groupTemplate, const ServerEntry& server);

/// The hosts of a template's servers, which must be resolved before a tunnel takes over name lookups; none for null.
QStringList templateServerAddresses(const ServerTemplate& serverTemplate);

}  // namespace kivo
