#pragma once

#include <QMap>
#include <QString>

#include <optional>

namespace kivo {

/// A URL split as RFC 3986 says. Unlike QUrl it rewrites nothing: the scheme and the host are put in lower case, and
/// every other part stays as it was written, escapes included.
struct Url {
    QString scheme;
    QString userInfo;
    QString host;  ///< An IPv6 address without its brackets; empty when the URL has no authority.
    std::optional<quint16> port;
    QString path;
    std::optional<QString> query;
    std::optional<QString> fragment;

    /// None without a scheme, or with a host or port that cannot be one.
    static std::optional<Url> parse(QStringView text);
    /// For addresses that are constants of the program. Throws FormatError.
    static Url of(const QString& text);

    /// A reference such as "files/a", "/b?c" or a whole URL, taken relative to this one.
    std::optional<Url> resolved(QStringView reference) const;

    /// The query's decoded pairs; a later name replaces an earlier one. None when one does not decode.
    std::optional<QMap<QString, QString>> queryItems() const;

    bool isHttps() const { return scheme == u"https"; }
    /// The port, or else that of https or http.
    quint16 effectivePort() const { return port.value_or(isHttps() ? 443 : 80); }
    /// The host, in brackets where it needs them, and the port when one is written.
    QString authority() const;
    /// The path and query for a request line: anything that may not stand there is escaped.
    QString requestTarget() const;
    QString toString() const;

    bool operator==(const Url&) const = default;
};

}  // namespace kivo
