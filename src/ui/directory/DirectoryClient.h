#pragma once
#include "ui/directory/DirectoryCandidate.h"

#include <QDateTime>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QTimer;

namespace pivaro {

class DirectoryQuery;

// Asks the company directory one search at a time, through the system's proxy
// settings, over a verified TLS connection (a certificate error fails the
// search), within a time limit. Each search ends with Found or Failed, unless
// it is cancelled first; Failed carries the whole French message.
class DirectoryClient : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultTimeoutMs = 10000;
    // Beyond what an answer of 25 results needs: more is not read.
    static constexpr qint64 MaxAnswerBytes = 4 * 1024 * 1024;

    explicit DirectoryClient(QObject* parent = nullptr);
    ~DirectoryClient() override;

    // The whole search's time limit; tests shorten it.
    void SetTimeout(int milliseconds) { timeoutMs_ = milliseconds; }
    // A search already under way is cancelled first.
    void Search(const QString& baseUrl, const DirectoryQuery& query);
    // Ends the search under way without a word.
    void Cancel();
    bool IsBusy() const { return reply_ != nullptr; }

    static QString FailurePrefix();

signals:
    void Found(const pivaro::DirectoryCandidates& candidates);
    void Failed(const QString& message);

private:
    void Finished();
    void Fail(const QString& reason);
    static QString RetryMessage(qint64 seconds);

    QNetworkAccessManager* manager_;
    QTimer* timer_;
    QPointer<QNetworkReply> reply_;
    QString siret_;
    int timeoutMs_ = DefaultTimeoutMs;
    bool timedOut_ = false;
    bool tooLong_ = false;
    bool viaProxy_ = false;
    QDateTime notBefore_; // after a 429, no request before then
};

} // namespace pivaro
