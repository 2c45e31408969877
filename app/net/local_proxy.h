#pragma once

#include <QString>

namespace kivo {

/// The account of the cores' internal HTTP inbounds, so that no other program can use them.
struct LocalProxyCredentials {
    QString user;
    QString password;

    /// The value of a Proxy-Authorization header.
    QByteArray basicAuthorization() const;
};

/// Random, made once per process and never stored.
const LocalProxyCredentials& localProxyCredentials();

}  // namespace kivo
