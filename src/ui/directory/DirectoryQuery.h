#pragma once
#include <QString>
#include <QUrl>

namespace pivaro {

// The request that the company directory's "/search" answers: by SIRET when
// the text is one (blanks ignored), otherwise by name, narrowed by a French
// postcode when one is given. Every value is percent-encoded (UTF-8), "&" and
// "+" included, so that a name never adds a parameter of its own.
class DirectoryQuery
{
public:
    // The number of results asked for: the most the service gives in one page.
    static constexpr int PerPage = 25;

    DirectoryQuery(const QString& text, const QString& postcode);

    // The SIRET searched for; empty for a search by name.
    QString Siret() const { return siret_; }
    QString Text() const { return text_; }
    // True when there is something to search for.
    bool IsEmpty() const { return text_.isEmpty(); }
    // `baseUrl` as the AnnuaireUrl parameter holds it.
    QUrl Url(const QString& baseUrl) const;

private:
    QString text_;
    QString siret_;
    QString postcode_;
};

} // namespace pivaro
