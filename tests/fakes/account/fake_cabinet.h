#pragma once

#include "app/base/json.h"
#include "app/core/settings_values.h"
#include "tests/fakes/platform/fake_network.h"

namespace kivo {

class FakeSubscriptionHost;

/// The account cabinet on the fake network, with one account for which every operation succeeds until a test says
/// otherwise. Like the real one it takes a refresh token once, and refuses a request without a good access token.
/// An endpoint is written as "POST auth/refresh".
class FakeCabinet {
public:
    static constexpr char kEmail[] = "anna@example.test";
    static constexpr char kInviteCode[] = "ABCDEFGH";

    /// The host's list is what a grant gets.
    FakeCabinet(FakeNetwork& network, const FakeSubscriptionHost& host);

    /// Puts into the settings what a sign-in leaves there.
    void signIn(SettingsValues& settings);
    /// A new pair, as a sign-in answers.
    Json issueTokens();
    bool accepts(const std::optional<QString>& refreshToken) const;
    void expireAccessTokens() { accessTokens_.clear(); }

    void addDevice(const QString& hwid, const QString& model = "Pixel 8", const QString& platform = "Android");

    /// The object of each endpoint's 200 answer, to change or to replace. The device list is "GET
    /// subscription/devices".
    QMap<QString, Json> answers;
    /// From now on, or for so many times, the endpoint answers this and does nothing.
    void reply(const QString& endpoint, int status, const Json& body = nullptr, int times = -1);
    /// Likewise the connection breaks after the request.
    void breakOff(const QString& endpoint, int times = -1);
    void heal() { faults_.clear(); }
    /// The user has agreed in Telegram or at Google.
    bool confirmed = false;
    Duration delay{};

    /// The endpoints that have been asked, in order.
    QStringList asked;
    qsizetype count(const QString& endpoint) const { return asked.count(endpoint); }
    /// The last request's body for each endpoint.
    QMap<QString, Json> bodies;

private:
    struct Fault {
        FakeNetwork::Reply reply;
        int times;
    };

    FakeNetwork::Reply serve(const FakeNetwork::Request& request);
    FakeNetwork::Reply answerAnyone(const QString& endpoint, const Json& body);
    FakeNetwork::Reply answerAccount(const QString& endpoint, const Json& body);
    Json& devices() { return answers["GET subscription/devices"]["devices"]; }

    const FakeSubscriptionHost& host_;
    QMap<QString, Fault> faults_;
    QSet<QString> refreshTokens_;
    QSet<QString> accessTokens_;
    int issued_ = 0;
};

}  // namespace kivo
