#pragma once

#include "app/model/server_entry.h"
#include "tests/fakes/platform/fake_network.h"

namespace kivo {

/// The operator's subscription host on the fake network. It gives the same answer for every path. As it comes it lists
/// Amsterdam, Berlin and Helsinki at 203.0.113.1 to .3, and has no JSON configurations.
class FakeSubscriptionHost {
public:
    explicit FakeSubscriptionHost(FakeNetwork& network);

    static QString link(const QString& token = "secret-token");
    /// "203.0.113.<number>".
    static QString address(int number);

    /// Lists a VLESS server at port 443 of the next address, which from then on accepts connections.
    ServerEntry addServer(const QString& name);
    void addNote(const QString& text);
    /// The requests for the list itself, without those for "/json".
    qsizetype downloads() const;

    QStringList links;
    int status = 200;
    QMap<QString, QString> headers;
    std::optional<Json> configs;            ///< None answers "/json" with 404.
    std::optional<QByteArray> configsText;  ///< Answers "/json" as it stands, in place of `configs`.
    Duration delay{};

private:
    FakeNetwork::Reply answer(const FakeNetwork::Request& request) const;

    FakeNetwork& network_;
    int lastNumber_ = 0;
};

}  // namespace kivo
