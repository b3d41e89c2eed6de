#pragma once
#include "base/ProgressEvent.h"
#include "model/Releve.h"

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QString>

namespace pivaro {

// Writes one statement as one PES Facture XML file (UTF-8). The document is
// plain text: every leaf is an empty element with a single attribute V, and
// containers are a start tag, a line feed, their children and the end tag.
class PESXmlProducer
{
public:
    ProgressEvent& ProgressEvt() { return progressEvt_; }

    // Writes the file at exactly `xmlFilename`, replacing an existing one.
    void BuildReleveFile(const Releve& releve, const QString& xmlFilename);
    // The whole document as text, without XML declaration.
    QString BuildReleveXML(const Releve& releve, const QString& rootName) const;
    // Each builder returns its container without a line break after the end tag.
    QString BuildFactureXML(const Facture& facture, const QString& elementName) const;
    QString BuildReferenceXML(const ReferencePiece& reference, const QString& elementName) const;
    QString BuildDetailTvaXML(const DetailTva& detail, const QString& elementName) const;
    QString BuildTotalFactureXML(const TotalFacture& total, const QString& elementName) const;
    QString BuildLigneFactureXML(const LigneFacture& ligne, const QString& elementName) const;
    QString BuildTiersXML(const Tiers& tiers, const QString& elementName) const;
    QString BuildAdresseXML(const Adresse& adresse, const QString& elementName) const;
    QString BuildCompteBancaireXML(const CompteBancaire& compte, const QString& elementName) const;

    // The steps and text primitives below serve the builders above; they are
    // public so that each can be checked on its own.

    // Writes the document into an open file, piece by piece, reporting progress.
    void BuildReleveInFile(const Releve& releve, QIODevice& file, const QString& rootName);
    // The children of the root before the invoices, without start and end tags.
    QString BuildReleveHeaderXML(const Releve& releve) const;

    // "0.0", "0.##", "0.###" or "0.####": '.' separator, halves away from zero
    // on the number as it reads in decimal; a value that is not finite gives "0".
    static QString FormatNumFix(double value, const QString& pattern);
    static QByteArray AToUTF8(const QString& text);
    // Entities for & > < ' " ; a character that XML 1.0 forbids becomes a blank.
    static QString EscapeXML(const QString& text);
    static QString BuildTagXML(const QString& elementName, const QString& attributeName, const QString& value);

    // The "####" pattern: decimal digits, 0 gives the empty text.
    static QString FormatInteger(qint64 value);
    // "yyyy-mm-dd"; a date that is not set gives the zero date 1899-12-30.
    static QString FormatDate(const QDateTime& date);

private:
    void WritePiece(QIODevice& file, const QString& text);

    ProgressEvent progressEvt_;
};

} // namespace pivaro
