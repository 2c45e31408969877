/*
 * Turns requests into HTTP/1.1 bytes and answer bytes into a response. The head of a request is
 * built by Beast and the body appended to it; answers are fed in pieces of any size to a parser
 * that keeps unread bytes between calls. Its user feeds it until the head is there, then takes
 * body bytes as they collect, and asks at the end whether the connection can serve again.
 */
#include "app/net/http_message.h"

#include "app/base/codecs.h"
#include "app/net/local_proxy.h"

#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/serializer.hpp>

#include <limits>

namespace kivo {
namespace {

namespace http = boost::beast::http;
using boost::beast::error_code;
using boost::beast::string_view;

constexpr std::uint32_t kMaxHeadSize = 32 * 1024;

QByteArray serializeHead(const QString& method, const QString& target, const HttpHeaders& headers)
{
    http::request<http::empty_body> request;
    request.method_string(method.toStdString());
    request.target(target.toStdString());
    for (const auto& [name, value] : headers) {
        // A control character such as a line break would start a header line of its own. The
        // length limit is 8192 characters, a quarter of the head.
        if (value.size() > qsizetype(kMaxHeadSize) / 4 || std::ranges::any_of(value, [](QChar c) { return c < u' '; }))
            throw HttpError("invalid value of the header " + name);
        request.insert(name.toStdString(), value.toStdString());
    }

    QByteArray bytes;
    http::request_serializer<http::empty_body> serializer(request);
    error_code error;
    serializer.next(error, [&](error_code&, const auto& buffers) {
        for (const boost::asio::const_buffer buffer : buffers)
            bytes.append(static_cast<const char*>(buffer.data()), qsizetype(buffer.size()));
    });
    return bytes;
}

QString headerText(string_view bytes)
{
    const QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
    // Latin-1 takes every byte, so a value that is not UTF-8 still gives text: a lone 0xE9 becomes
    // "é".
    return decodeUtf8(view).value_or(QString::fromLatin1(view));
}

}  // namespace

void HttpRequest::setJsonBody(const Json& value)
{
    headers.emplace_back("content-type", "application/json; charset=utf-8");
    body = json::encode(value);
}

std::optional<QString> HttpResponse::header(QStringView name) const
{
    for (const auto& [candidate, value] : headers) {
        if (name.compare(candidate, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

QString HttpResponse::text() const
{
    if (auto text = decodeUtf8(body))
        return std::move(*text);
    throw FormatError("the answer is not UTF-8");
}

QByteArray serializeRequest(const HttpRequest& request)
{
    // Callers must leave host and content-length to this function: fields are added, never
    // replaced.
    HttpHeaders headers{{"host", request.url.authority()}};
    headers += request.headers;
    // An empty POST still says "content-length: 0", while a GET without a body says nothing.
    if (!request.body.isEmpty() || (request.method != u"GET" && request.method != u"HEAD"))
        headers.append({"content-length", QString::number(request.body.size())});
    return serializeHead(request.method, request.url.requestTarget(), headers) + request.body;
}

QByteArray serializeConnect(const Url& url)
{
    // CONNECT has no default port, so the effective one is spelled out.
    const QString target = Url{.host = url.host, .port = url.effectivePort()}.authority();
    const QString credentials = QString::fromLatin1(localProxyCredentials().basicAuthorization());
    return serializeHead("CONNECT", target, {{"Host", target}, {"Proxy-Authorization", credentials}});
}

/// Beast's parser, collecting into our own types. The body is bounded by whoever takes it.
class ResponseParser::Message final : public http::basic_parser<false> {
public:
    explicit Message(bool bodiless)
    {
        header_limit(kMaxHeadSize);
        // Practically no limit, since `takeBody` empties the buffer as the body arrives.
        body_limit(std::numeric_limits<qint64>::max());
        // An answer to HEAD may state a length and have no body; without this the parser would
        // wait for it.
        skip(bodiless);
    }

    HttpResponse response;

private:
    using Length = const boost::optional<std::uint64_t>&;

    void on_response_impl(int status, string_view, int, error_code&) override { response.status = status; }
    void on_field_impl(http::field, string_view name, string_view value, error_code&) override
    {
        if (!is_header_done())  // Trailers are dropped: nothing bounds their number.
            response.headers.append({headerText(name), headerText(value)});
    }
    std::size_t on_body_impl(string_view bytes, error_code&) override
    {
        response.body.append(bytes.data(), qsizetype(bytes.size()));
        return bytes.size();
    }
    std::size_t on_chunk_body_impl(std::uint64_t, string_view bytes, error_code& error) override
    {
        return on_body_impl(bytes, error);
    }

    void on_request_impl(http::verb, string_view, string_view, int, error_code&) override {}
    void on_header_impl(error_code&) override {}
    void on_body_init_impl(Length, error_code&) override {}
    void on_chunk_header_impl(std::uint64_t, string_view, error_code&) override {}
    void on_finish_impl(error_code&) override {}
};

// `message_` is built from `bodiless_`, which must therefore be declared first.
ResponseParser::ResponseParser(const QString& method)
    : bodiless_(method == u"HEAD" || method == u"CONNECT"), message_(std::make_unique<Message>(bodiless_))
{}

ResponseParser::~ResponseParser() = default;

void ResponseParser::feed(const QByteArray& bytes)
{
    error_code error;
    if (bytes.isEmpty()) {
        // The end of the connection also ends a body of unstated length, but one cut short of its
        // stated length is not done and fails.
        if (hasHead())
            message_->put_eof(error);
        if (!done())
            throw HttpError("connection closed");
        return;
    }

    unread_ += bytes;
    while (!unread_.isEmpty() && !done()) {
        const std::size_t used = message_->put(boost::asio::buffer(unread_.constData(), unread_.size()), error);
        unread_.remove(0, qsizetype(used));
        // An incomplete element waits for more bytes, but only while no more than 32 KiB are left
        // over; beyond that the error is raised.
        if (error == http::error::need_more && unread_.size() <= qsizetype(kMaxHeadSize))
            return;
        if (error)
            throw HttpError("not an answer: " + QString::fromStdString(error.message()));
        // Both 100 and 103 divide to 1. The new message makes `hasHead` false again, so the caller
        // keeps reading.
        if (done() && head().status / 100 == 1)
            message_ = std::make_unique<Message>(bodiless_);  // An interim answer; the real one follows.
    }
}

bool ResponseParser::hasHead() const
{
    return message_->is_header_done();
}

bool ResponseParser::done() const
{
    return message_->is_done();
}

bool ResponseParser::reusable() const
{
    // Bytes left over would be taken for the start of the next answer.
    return done() && message_->keep_alive() && unread_.isEmpty();
}

const HttpResponse& ResponseParser::head() const
{
    return message_->response;
}

std::optional<qint64> ResponseParser::contentLength() const
{
    const auto length = message_->content_length();
    return length ? std::optional(qint64(*length)) : std::nullopt;
}

QByteArray ResponseParser::takeBody()
{
    // Each byte is handed out once; status and headers stay for `head`.
    return std::exchange(message_->response.body, {});
}

}  // namespace kivo
