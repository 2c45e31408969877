#pragma once

#include "app/base/json.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace kivo {

/// A validated core configuration from the subscription's panel, which takes the place of what the app would build
/// from the server's link. Immutable, so it is shared freely, also between threads. Null means none.
using ServerTemplate = std::shared_ptr<const Json>;

/// An automatic-choice entry: a panel's configuration with two or more servers.
struct AutoGroup {
    QString name;                     ///< Empty for the unnamed entry.
    QStringList members;              ///< Address keys.
    std::optional<QString> fallback;  ///< The address key of the server that is tried last.
    ServerTemplate serverTemplate;
};

/// What the subscription's JSON configurations gave.
struct TemplateSet {
    QMap<QString, ServerTemplate> templates;  ///< By server key.
    QList<AutoGroup> autoGroups;
    QStringList reasons;  ///< Why configurations or their rules were not taken; for the log.

    bool isEmpty() const { return templates.isEmpty() && autoGroups.isEmpty(); }
};

/// From the address key of a server to that of the server which stands in when it fails.
using SpareMap = QMap<QString, QString>;

/// Routing rules in the core's own form.
using RuleList = std::vector<Json>;

}  // namespace kivo
