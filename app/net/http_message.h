#pragma once

#include "app/base/error.h"
#include "app/base/json.h"
#include "app/base/url.h"

#include <QList>

#include <memory>

namespace kivo {

/// The peer does not speak HTTP as it must, or its answer cannot be used.
class HttpError : public Error {
public:
    using Error::Error;
};

/// Names and values, in order.
using HttpHeaders = QList<std::pair<QString, QString>>;

struct HttpRequest {
    Url url;
    HttpHeaders headers;
    QString method = "GET";
    QByteArray body;
    /// Applies to GET and HEAD only.
    bool followRedirects = true;

    /// Sets the body and its content type.
    void setJsonBody(const Json& value);
};

struct HttpResponse {
    int status = 0;
    HttpHeaders headers;
    QByteArray body;

    /// The first value of a header, whatever the case of its name.
    std::optional<QString> header(QStringView name) const;
    /// The body as strict UTF-8. Throws FormatError.
    QString text() const;
};

/// The request as HTTP/1.1, with its Host header. Throws HttpError for a header that would break out of its line.
QByteArray serializeRequest(const HttpRequest& request);
/// The request that asks one of our own cores for a tunnel to the URL's host.
QByteArray serializeConnect(const Url& url);

/// Reads one answer from the bytes of a connection, piece by piece.
class ResponseParser {
public:
    /// `method` is the request's: the answers to HEAD and CONNECT have no body.
    explicit ResponseParser(const QString& method);
    ~ResponseParser();

    /// Takes the next bytes; no bytes mean that the peer has closed. Throws HttpError.
    void feed(const QByteArray& bytes);

    bool hasHead() const;
    bool done() const;
    /// Whether the connection can carry another request now.
    bool reusable() const;

    /// Once the head is there: the status and the headers.
    const HttpResponse& head() const;
    std::optional<qint64> contentLength() const;
    /// The body bytes that have come since the last call.
    QByteArray takeBody();

private:
    class Message;

    bool bodiless_;
    std::unique_ptr<Message> message_;
    QByteArray unread_;
};

}  // namespace kivo
