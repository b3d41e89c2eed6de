#pragma once
// The element builders of the PES Facture document, behind PESXmlProducer.
// Each writes its element into an XmlText, without a line break after the end
// tag, and passes a failure on under its routine name. The Build forms give
// the same text as a string, for the checks of one element at a time.
#include "base/Amount.h"
#include "model/Releve.h"
#include "pes/PesXmlText.h"

#include <QString>
#include <QStringView>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pivaro::PesXmlElements {

// The totals of an invoice as its TotalAPayer element holds them.
struct WrittenTotals
{
    Amount MtTotalHT;
    Amount MtTotalTVA;
    Amount MtTotalTTC;
};

// The texts that a document cut to the length its element allows.
struct CutTexts
{
    qsizetype count = 0;
    // The earliest of them: the statement's line it comes from (0: none,
    // as for the statement's header), its element and its lengths.
    qint32 firstLine = 0;
    QByteArray firstElement;
    qsizetype firstLength = 0;
    qsizetype firstKept = 0;

    void Add(qint32 line, QByteArrayView element, qsizetype length, qsizetype kept);
    void Merge(const CutTexts& other);
    // One warning for the file `name` ("Fichier X : 2 textes coupés ..."); empty when none was cut.
    QString Warning(const QString& name) const;
};

// Writes the elements of one document. A party that recurs (one object on
// many invoices, as the builders share them) is written once, then copied:
// the producer never changes the statement while it writes it, and a builder
// never changes a party once an invoice holds it. The parties kept are held,
// so that a party let go with its invoice cannot be mistaken for a new one
// made at its address, and forgotten now and then, so that they do not pile up.
class Writer
{
public:
    // The children of the root before the invoices, without start and end tags.
    void WriteReleveHeader(XmlText& out, const Releve& releve);
    // Gives the invoice's totals as written.
    WrittenTotals WriteFacture(XmlText& out, const Facture& facture, QByteArrayView elementName);
    void WriteReference(XmlText& out, const ReferencePiece& reference, QByteArrayView elementName);
    void WriteDetailTva(XmlText& out, const DetailTva& detail, QByteArrayView elementName);
    WrittenTotals WriteTotalFacture(XmlText& out, const TotalFacture& total, QByteArrayView elementName);
    void WriteLigneFacture(XmlText& out, const LigneFacture& ligne, QByteArrayView elementName);
    void WriteTiers(XmlText& out, const Tiers& tiers, QByteArrayView elementName);
    // The same, from the text kept for that party and name when there is one.
    void WriteTiers(XmlText& out, const TiersPtr& tiers, QByteArrayView elementName);
    void WriteAdresse(XmlText& out, const Adresse& adresse, QByteArrayView elementName);
    void WriteCompteBancaire(XmlText& out, const CompteBancaire& compte, QByteArrayView elementName);

    // The texts cut so far.
    const CutTexts& Cuts() const { return cuts_; }
    // The texts cut so far, counted from none again.
    CutTexts TakeCuts() { return std::exchange(cuts_, CutTexts()); }

private:
    // A text value cut to its first `maxLength` UTF-16 code units, before escaping; a cut is counted.
    QStringView Cut(QByteArrayView element, const QString& text, qsizetype maxLength);

    struct KeptText
    {
        QByteArray element;
        QByteArray text;
        CutTexts cuts; // those of the text, whatever line it was written for
    };
    struct KeptParty
    {
        TiersPtr tiers;
        std::vector<KeptText> texts;
    };
    CutTexts cuts_;
    qint32 line_ = 0; // the statement's line of what is being written
    // The text of each party written, under each element name it was written with.
    std::unordered_map<const Tiers*, KeptParty> parties_;
};

// The whole document as text, without XML declaration.
QString BuildReleveXML(const Releve& releve, const QString& rootName);
QString BuildReleveHeaderXML(const Releve& releve);
QString BuildFactureXML(const Facture& facture, const QString& elementName);
QString BuildReferenceXML(const ReferencePiece& reference, const QString& elementName);
QString BuildDetailTvaXML(const DetailTva& detail, const QString& elementName);
QString BuildTotalFactureXML(const TotalFacture& total, const QString& elementName);
QString BuildLigneFactureXML(const LigneFacture& ligne, const QString& elementName);
QString BuildTiersXML(const Tiers& tiers, const QString& elementName);
QString BuildAdresseXML(const Adresse& adresse, const QString& elementName);
QString BuildCompteBancaireXML(const CompteBancaire& compte, const QString& elementName);

} // namespace pivaro::PesXmlElements
