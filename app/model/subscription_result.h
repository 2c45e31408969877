#pragma once

#include "app/base/clock.h"
#include "app/model/server_entry.h"
#include "app/model/template_set.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace kivo {

/// What the headers of a subscription answer say about the account.
struct SubscriptionInfo {
    std::optional<Time> refillDate;
    std::optional<qint64> used;   ///< Bytes.
    std::optional<qint64> total;  ///< Bytes; none when there is no limit.
    std::optional<Time> expiry;
    std::optional<QString> announce;
    std::optional<Duration> updateInterval;

    bool operator==(const SubscriptionInfo&) const = default;
};

/// The outcome of one subscription download.
struct SubscriptionResult {
    TemplateSet templates;
    SpareMap spareMap;
    bool jsonPresent = false;  ///< The JSON configurations were read: `templates`, `spareMap` and `rules` count.
    std::optional<QString> jsonUnreadable;  ///< Why the text of the JSON configurations could not be read.
    bool deviceLimit = false;               ///< The device limit is reached, though the answer has servers or notes.
    RuleList rules;
    ServerList servers;  ///< Without placeholders.
    /// Made where the answer is read, once `servers` are numbered, since it grows with the list.
    ServerIndex index;
    SubscriptionInfo info;
    QStringList notes;  ///< The names of the placeholders.
    /// Why the core cannot take a server's link, by server key; judged where the answer is read.
    QHash<QString, QString> linkRefusals;
    /// The text that keeps the list for the next start, made where the answer is read: it grows with the list.
    std::optional<QString> serversCache;
    /// The settings' text of `templates`, made where the answer is read: it grows with the templates.
    std::optional<QString> templatesCache;
};

}  // namespace kivo
