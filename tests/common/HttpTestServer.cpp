/*
 * Answers HTTP requests on the loopback interface within the test's own event loop. Bytes of a
 * connection go to Read, which gathers them up to the blank line ending the headers, records the
 * target, then writes the prepared answer and closes. Nothing is received while the event loop
 * stands still; WaitForRequests runs it. A half-read request is kept on its own socket, so
 * connections do not mix, while the answer and the targets are shared.
 */
#include "common/HttpTestServer.h"

#include <QTcpSocket>
#include <QTest>

namespace pivaro::testing {

namespace {

QByteArray Reason(int status)
{
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

} // namespace

HttpTestServer::HttpTestServer()
{
    // Port 0 lets the system choose a free port, which Url reads back.
    if (!server_.listen(QHostAddress::LocalHost, 0))
        qFatal("HttpTestServer: no free port on 127.0.0.1");
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

HttpTestServer::~HttpTestServer() = default;

QString HttpTestServer::Url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(server_.serverPort()) + path;
}

bool HttpTestServer::WaitForRequests(int count) const
{
    return QTest::qWaitFor([&] { return targets_.size() >= count; }, 5000);
}

void HttpTestServer::Read(QTcpSocket* socket)
{
    // A request may come in pieces: after "GET /a HT", the next call sees that text with "TP/1.1"
    // and the rest joined on.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    const qsizetype end = request.indexOf("\r\n\r\n");
    // Bytes that follow the headers, such as a body, must not count as a second request.
    if (end < 0 || socket->property("answered").toBool())
        return;
    socket->setProperty("answered", true);
    // "GET /search?q=... HTTP/1.1"
    const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
    targets_.append(line.size() == 3 ? line.at(1) : request.left(end));
    // The socket stays open, so the client waits until it gives up.
    if (answer_.silent)
        return;
    QByteArray response = "HTTP/1.1 " + QByteArray::number(answer_.status) + ' ' + Reason(answer_.status) + "\r\n";
    response += "Content-Type: application/json; charset=utf-8\r\n";
    response += "Content-Length: " + QByteArray::number(answer_.body.size()) + "\r\n";
    response += "Connection: close\r\n";
    for (const auto& [name, value] : answer_.headers)
        response += name + ": " + value + "\r\n";
    response += "\r\n" + answer_.body;
    socket->write(response);
    // Closes only once the written bytes are sent.
    socket->disconnectFromHost();
}

} // namespace pivaro::testing
