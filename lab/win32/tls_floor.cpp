// The floor of a connect's CPU time: the HTTPS requests that a connect makes for the address without the VPN, made by
// the plainest Qt program. Run from the program folder with the URLs as arguments, it asks all of them at once, round
// after round, and prints "tls_floor <milliseconds of CPU time>" for each round but the first, which warms up as the
// app's first download has done before any connect.

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

#include <windows.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int kRounds = 9;

double cpuMilliseconds()
{
    FILETIME created{}, exited{}, kernel{}, user{};
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto ticks = [](FILETIME time) { return (quint64(time.dwHighDateTime) << 32) | time.dwLowDateTime; };
    return double(ticks(kernel) + ticks(user)) / 1e4;
}

class Round : public QObject {
public:
    Round(const QList<QUrl>& urls, std::function<void()> finished) : left_(int(urls.size())), finished_(finished)
    {
        for (const QUrl& url : urls)
            fetch(url);
    }

private:
    /// One GET, read to the end of the answer, which the length in its head gives.
    void fetch(const QUrl& url)
    {
        auto* socket = new QSslSocket(this);
        socket->setProxy(QNetworkProxy::NoProxy);
        QObject::connect(socket, &QSslSocket::encrypted, socket, [socket, url] {
            socket->write("GET " + url.path(QUrl::FullyEncoded).toLatin1() +
                          " HTTP/1.1\r\nHost: " + url.host().toLatin1() + "\r\nConnection: close\r\n\r\n");
        });
        QObject::connect(socket, &QSslSocket::readyRead, this, [this, socket, answer = QByteArray()]() mutable {
            answer += socket->readAll();
            const qsizetype headEnd = answer.indexOf("\r\n\r\n");
            static const QRegularExpression lengthLine("(?i)\r\ncontent-length: *(\\d+)");
            const auto length = lengthLine.match(answer.first(headEnd + 1));
            if (headEnd >= 0 && length.hasMatch() && answer.size() >= headEnd + 4 + length.captured(1).toLongLong())
                end(socket);
        });
        QObject::connect(socket, &QSslSocket::errorOccurred, this, [this, socket, url] {
            if (socket->error() != QAbstractSocket::RemoteHostClosedError)
                std::fprintf(stderr, "%s: %s\n", qPrintable(url.toString()), qPrintable(socket->errorString()));
            end(socket);
        });
        socket->connectToHostEncrypted(url.host(), quint16(url.port(443)));
    }

    void end(QSslSocket* socket)
    {
        if (socket->property("ended").toBool())
            return;
        socket->setProperty("ended", true);
        socket->abort();
        if (--left_ == 0)
            finished_();
    }

    int left_;
    std::function<void()> finished_;
};

}  // namespace

int main(int count, char** arguments)
{
    const QCoreApplication application(count, arguments);
    QCoreApplication::setLibraryPaths({QCoreApplication::applicationDirPath() + "/data/plugins"});
    QList<QUrl> urls;
    for (const QString& argument : QCoreApplication::arguments()) {
        if (argument.startsWith("https://"))
            urls.append(QUrl(argument));
    }

    int finished = 0;
    double began = 0;
    std::unique_ptr<Round> running;
    std::function<void()> start;
    const std::function<void()> finish = [&] {
        if (finished++ > 0) {
            std::printf("tls_floor %.3f\n", cpuMilliseconds() - began);
            std::fflush(stdout);
        }
        if (finished == kRounds + 1)
            QCoreApplication::quit();
        else
            QTimer::singleShot(500, start);
    };
    start = [&] {
        began = cpuMilliseconds();
        running = std::make_unique<Round>(urls, [&] { QTimer::singleShot(0, finish); });
    };
    QTimer::singleShot(0, start);
    QTimer::singleShot(120'000, [] { QCoreApplication::exit(1); });
    return QCoreApplication::exec();
}
