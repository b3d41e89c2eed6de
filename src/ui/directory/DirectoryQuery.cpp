/*
 * Builds the search address from the typed text and a postcode. The constructor tidies both and
 * recognises a SIRET, which Url then sends in place of the text.
 */
#include "ui/directory/DirectoryQuery.h"

#include "model/TiersFormats.h"

namespace pivaro {

namespace {

// Keeps a typed "&" from starting a new parameter: "A&B" becomes "A%26B".
QString Encoded(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

} // namespace

DirectoryQuery::DirectoryQuery(const QString& text, const QString& postcode)
    : text_(text.simplified()), postcode_(postcode.trimmed())
{
    // Blanks are removed for the test, so a SIRET typed in groups is recognised too.
    QString digits = text_;
    digits.remove(QLatin1Char(' '));
    if (TiersFormats::IsSiret(digits))
        siret_ = digits;
}

QUrl DirectoryQuery::Url(const QString& baseUrl) const
{
    QUrl url(baseUrl.trimmed());
    QString path = url.path();
    // A base ending in "/api/" or "/api" gives "/api/search" alike.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/search"));
    QString query = QStringLiteral("q=") + Encoded(siret_.isEmpty() ? text_ : siret_);
    // A SIRET names one establishment: a postcode could only hide it.
    if (siret_.isEmpty() && TiersFormats::IsFrenchPostcode(postcode_))
        query += QStringLiteral("&code_postal=") + postcode_;
    query += QStringLiteral("&page=1&per_page=") + QString::number(PerPage);
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

} // namespace pivaro
