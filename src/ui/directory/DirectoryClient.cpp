/*
 * Runs one HTTP search at a time and turns its outcome into a Found or Failed signal. Search
 * cancels the previous request, sends the new one and starts the timer; the reply's end leads to
 * Finished, which sorts out the outcome. reply_ marks the search under way. The timer and the size
 * check each set a flag before aborting, and Finished reads these flags to tell its own aborts
 * from network errors. notBefore_ outlives a search and holds back the following ones.
 */
#include "ui/directory/DirectoryClient.h"

#include "ui/directory/DirectoryAnswer.h"
#include "ui/directory/DirectoryQuery.h"

#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimeZone>
#include <QTimer>
#include <algorithm>

namespace pivaro {

namespace {

// A longer wait than this is told as such, but not kept to.
constexpr qint64 kMaxRetryAfterSeconds = 3600;

// Seconds, or an HTTP date; -1 when the header says neither.
qint64 RetryAfterSeconds(const QByteArray& header)
{
    const QByteArray value = header.trimmed();
    if (value.isEmpty())
        return -1;
    bool ok = false;
    const qint64 seconds = value.toLongLong(&ok);
    // "120" gives 120, "86400" is cut to 3600, and "-5" counts as no indication.
    if (ok)
        return seconds < 0 ? -1 : std::min(seconds, kMaxRetryAfterSeconds);
    // HTTP dates use English day and month names, hence the C locale rather than the desk's.
    QDateTime at =
        QLocale::c().toDateTime(QString::fromLatin1(value), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!at.isValid())
        return -1;
    // GMT was matched as plain text, so the parsed time is still taken as local; this sets the
    // zone without moving the clock reading. A date already past then gives 0.
    at.setTimeZone(QTimeZone::utc());
    return std::clamp<qint64>(QDateTime::currentDateTimeUtc().secsTo(at), 0, kMaxRetryAfterSeconds);
}

QString Seconds(qint64 n)
{
    return QString::number(n) + (n > 1 ? QStringLiteral(" secondes") : QStringLiteral(" seconde"));
}

QString NetworkReason(QNetworkReply::NetworkError error, const QString& detail, bool viaProxy)
{
    const QString proxyRefused = QStringLiteral("le serveur mandataire (proxy) du poste a refusé la demande.");
    // Through a proxy, the connection that fails is the proxy's.
    if (viaProxy
        && (error == QNetworkReply::HostNotFoundError || error == QNetworkReply::ConnectionRefusedError
            || error == QNetworkReply::RemoteHostClosedError))
        return proxyRefused;
    switch (error) {
        case QNetworkReply::HostNotFoundError:
            return QStringLiteral("le serveur du service est introuvable (vérifiez la connexion au réseau).");
        case QNetworkReply::ConnectionRefusedError: return QStringLiteral("le serveur a refusé la connexion.");
        case QNetworkReply::RemoteHostClosedError:
            return QStringLiteral("le serveur a fermé la connexion avant de répondre.");
        case QNetworkReply::SslHandshakeFailedError:
            return QStringLiteral("la connexion sécurisée n'a pas pu être établie (certificat refusé).");
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::BackgroundRequestNotAllowedError:
            return QStringLiteral("le poste n'est pas connecté au réseau.");
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyConnectionClosedError:
        case QNetworkReply::ProxyNotFoundError:
        case QNetworkReply::ProxyTimeoutError:
        case QNetworkReply::ProxyAuthenticationRequiredError: return proxyRefused;
        default: return QStringLiteral("erreur du réseau (") + detail + QStringLiteral(").");
    }
}

} // namespace

DirectoryClient::DirectoryClient(QObject* parent)
    : QObject(parent), manager_(new QNetworkAccessManager(this)), timer_(new QTimer(this))
{
    // The desk's proxy, as the system names it.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    // One shot per search. The flag is set before abort, because abort makes the reply finish and
    // Finished reads it.
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] {
        if (!reply_)
            return;
        timedOut_ = true;
        reply_->abort();
    });
}

DirectoryClient::~DirectoryClient() { Cancel(); }

QString DirectoryClient::FailurePrefix()
{
    return QStringLiteral("L'annuaire des entreprises n'a pas pu être consulté : ");
}

void DirectoryClient::Search(const QString& baseUrl, const DirectoryQuery& query)
{
    Cancel();
    siret_ = query.Siret();
    if (notBefore_.isValid() && QDateTime::currentDateTimeUtc() < notBefore_) {
        // The service asked to wait: the search fails without asking it again.
        const qint64 seconds = std::max<qint64>(1, QDateTime::currentDateTimeUtc().secsTo(notBefore_));
        // Deferred to the event loop, so the caller gets Failed after Search has returned and not
        // from inside it.
        QTimer::singleShot(0, this, [this, seconds] { Fail(RetryMessage(seconds)); });
        return;
    }
    QNetworkRequest request(query.Url(baseUrl));
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(request.url()));
    // The first proxy listed decides; the flag serves the wording of a failure and does not affect
    // the request.
    viaProxy_ = !proxies.isEmpty() && proxies.first().type() != QNetworkProxy::NoProxy;
    request.setRawHeader("Accept", "application/json");
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Flags left from an earlier search would make Finished report the wrong failure.
    timedOut_ = false;
    tooLong_ = false;
    reply_ = manager_->get(request);
    // Nothing here ignores an SSL error: a certificate that does not check out fails the search.
    connect(reply_, &QNetworkReply::finished, this, [this] { Finished(); });
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        // Stops an oversized download while it is running, instead of waiting for its end.
        if (reply_ && received > MaxAnswerBytes) {
            tooLong_ = true;
            reply_->abort();
        }
    });
    timer_->start(timeoutMs_);
}

void DirectoryClient::Cancel()
{
    timer_->stop();
    if (!reply_)
        return;
    // The order matters: abort emits finished, so the reply is forgotten and disconnected first.
    // Otherwise Finished would run and report a failure for a cancelled search.
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

QString DirectoryClient::RetryMessage(qint64 seconds)
{
    // Zero or less means that the service gave no usable delay, so no figure is told.
    if (seconds <= 0)
        return QStringLiteral("le service reçoit trop de demandes ; réessayez dans quelques instants.");
    return QStringLiteral("le service reçoit trop de demandes ; réessayez dans ") + Seconds(seconds) + QLatin1Char('.');
}

void DirectoryClient::Fail(const QString& reason) { emit Failed(FailurePrefix() + reason); }

void DirectoryClient::Finished()
{
    timer_->stop();
    QNetworkReply* reply = reply_;
    // Cleared before a signal goes out, so a slot that handles Found or Failed sees the client
    // idle and may start another search.
    reply_ = nullptr;
    if (!reply)
        return;
    // The reply is still emitting its signal here, so it is deleted later and stays readable
    // below.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    // Tested first, since a reply aborted by the timer may already carry a status. The limit is
    // rounded up to whole seconds: 1500 ms is told as 2.
    if (timedOut_) {
        Fail(QStringLiteral("le service n'a pas répondu en ") + Seconds((timeoutMs_ + 999) / 1000) + QLatin1Char('.'));
        return;
    }
    // The statuses are tested before the network error, because Qt also reports 4xx and 5xx
    // answers as errors and the general message would hide these.
    if (status == 429) {
        const qint64 seconds = RetryAfterSeconds(reply->rawHeader("Retry-After"));
        // Without a positive delay the date is made invalid, so the next search goes out at once;
        // with 120, searches fail locally for two minutes.
        notBefore_ = seconds > 0 ? QDateTime::currentDateTimeUtc().addSecs(seconds) : QDateTime();
        Fail(RetryMessage(seconds));
        return;
    }
    if (status >= 500) {
        Fail(QStringLiteral("le service est indisponible (erreur HTTP ") + QString::number(status)
             + QStringLiteral(")."));
        return;
    }
    if (status >= 400) {
        QString told = DirectoryAnswer::Error(reply->read(MaxAnswerBytes));
        // The message adds its own full stop, so those of the service are removed.
        while (told.endsWith(QLatin1Char('.')))
            told.chop(1);
        Fail(QStringLiteral("le service a refusé la demande (erreur HTTP ") + QString::number(status)
             + QStringLiteral(")") + (told.isEmpty() ? QString() : QStringLiteral(" : ") + told) + QLatin1Char('.'));
        return;
    }
    // Must precede the network error test: the abort for size leaves an error of its own.
    if (tooLong_) {
        Fail(QStringLiteral("sa réponse est trop longue."));
        return;
    }
    if (error != QNetworkReply::NoError) {
        Fail(NetworkReason(error, reply->errorString(), viaProxy_));
        return;
    }
    if (status != 200) {
        Fail(QStringLiteral("réponse inattendue (HTTP ") + QString::number(status) + QStringLiteral(")."));
        return;
    }
    // One byte past the limit is read so that a body too long shows as such, instead of being cut
    // and parsed.
    const QByteArray body = reply->read(MaxAnswerBytes + 1);
    const std::optional<DirectoryCandidates> candidates =
        body.size() > MaxAnswerBytes ? std::nullopt : DirectoryAnswer::Parse(body, siret_);
    if (!candidates) {
        Fail(QStringLiteral("sa réponse est illisible."));
        return;
    }
    // An answer without results also arrives here: Found then carries an empty list.
    emit Found(*candidates);
}

} // namespace pivaro
