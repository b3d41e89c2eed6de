#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

namespace pivaro::testing {

// A small HTTP/1.1 server on 127.0.0.1 and a free port, for the life of the
// test: it records the target of every request (path and query, as sent) and
// gives every one the same answer, or none at all (a server that hangs).
class HttpTestServer : public QObject
{
    Q_OBJECT

public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers; // besides Content-Type, Content-Length and Connection
        bool silent = false;                          // reads the request, never answers
    };

    HttpTestServer();
    ~HttpTestServer() override;

    // "http://127.0.0.1:PORT", with `path` after it.
    QString Url(const QString& path = QString()) const;
    void SetAnswer(const Answer& answer) { answer_ = answer; }
    void SetJson(const QByteArray& body) { answer_ = {200, body, {}, false}; }
    // The request targets received so far ("/search?q=..."), in their order.
    const QList<QByteArray>& Targets() const { return targets_; }
    // Waits (running the event loop) for the request numbered `count`; false after five seconds.
    bool WaitForRequests(int count) const;

private:
    void Read(QTcpSocket* socket);

    QTcpServer server_;
    Answer answer_;
    QList<QByteArray> targets_;
};

} // namespace pivaro::testing
