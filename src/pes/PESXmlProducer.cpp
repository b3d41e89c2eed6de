#include "pes/PESXmlProducer.h"

#include "base/DecimalRounding.h"
#include "base/LibErrors.h"
#include "base/LibUtils.h"
#include "model/Constantes.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <cmath>

namespace pivaro {

namespace {

const QString kLf = QStringLiteral("\n");
const QString kV = QStringLiteral("V");
const QString kProgressTitle = QStringLiteral("Construction du fichier XML...");
const QString kZeroDate = QStringLiteral("1899-12-30");

template <class T> const T& Required(const std::shared_ptr<T>& object)
{
    if (!object)
        RaisePlatformError(PlatformError::ObjectNotSet);
    return *object;
}

QString Cut(const QString& text, qsizetype maxLength) { return text.left(maxLength); }

bool IsSet(const QDateTime& date) { return !date.isNull(); }

QString TypeName(qint32 code) { return Constantes::GetLibelleTypeFact(code); }

bool IsForbiddenInXml(char16_t c)
{
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF;
}

// The rows of a container, each element followed by its line end.
class Rows
{
public:
    void Value(const QString& element, const QString& value, const QString& lineEnd = kLf)
    {
        text_ += PESXmlProducer::BuildTagXML(element, kV, value);
        text_ += lineEnd;
    }
    void Nested(const QString& containerText, const QString& lineEnd = kLf)
    {
        text_ += containerText;
        text_ += lineEnd;
    }
    void Tag(const QString& tag, const QString& lineEnd) { Nested(tag, lineEnd); }

    const QString& Text() const { return text_; }
    QString Container(const QString& name) const
    {
        return QLatin1Char('<') + name + QStringLiteral(">\n") + text_ + QStringLiteral("</") + name + QLatin1Char('>');
    }

private:
    QString text_;
};

// errno right after a failed file call; Qt's own code for the cases where it
// failed without one.
int FileErrno(const QFileDevice& file)
{
    if (errno != 0)
        return errno;
    switch (file.error()) {
        case QFileDevice::ResourceError: return ENOSPC;
        case QFileDevice::PermissionsError: return EACCES;
        default: break;
    }
    const QFileInfo target(file.fileName());
    if (target.exists() && !target.isWritable())
        return EACCES;
    return 0;
}

} // namespace

void PESXmlProducer::BuildReleveFile(const Releve& releve, const QString& xmlFilename)
{
    Step step("PESXmlProducer.BuildReleveFile");
    try {
        // Written under a temporary name beside the target and renamed over it
        // when complete: the next step of the user's process never sees a
        // partial file, and a failure leaves an existing file as it was.
        step = 10; QSaveFile file(xmlFilename);
        step = 20; errno = 0;
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            RaiseFileError(xmlFilename, FileErrno(file));
        step = 30; BuildReleveInFile(releve, file, QStringLiteral("PESFacture"));
        step = 40; errno = 0;
        if (!file.commit())
            RaiseFileError(xmlFilename, FileErrno(file));
    } catch (...) {
        PropagateError(step);
    }
}

void PESXmlProducer::BuildReleveInFile(const Releve& releve, QIODevice& file, const QString& rootName)
{
    Step step("PESXmlProducer.BuildReleveInFile");
    try {
        step = 10; progressEvt_.ReportProgress(kProgressTitle, 0);
        step = 20; WritePiece(file, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
        step = 30; WritePiece(file, QLatin1Char('<') + rootName + QStringLiteral(">\n"));
        step = 40; WritePiece(file, BuildReleveHeaderXML(releve));
        step = 50; progressEvt_.ReportProgress(kProgressTitle, 10);
        step = 60; const qsizetype count = releve.Factures().Count();
        const qsizetype increment = count > 0 ? 90 / count : 0;
        qsizetype progress = 10;
        step = 70;
        for (const FacturePtr& facture : releve.Factures()) {
            WritePiece(file, BuildFactureXML(Required(facture), QStringLiteral("FactureIndiv")) + kLf);
            progress += increment;
            progressEvt_.ReportProgress(kProgressTitle, static_cast<double>(progress));
        }
        step = 80; WritePiece(file, QStringLiteral("</") + rootName + QLatin1Char('>'));
        step = 90; progressEvt_.ReportProgress(kProgressTitle, 100);
    } catch (...) {
        PropagateError(step);
    }
}

void PESXmlProducer::WritePiece(QIODevice& file, const QString& text)
{
    const QByteArray bytes = AToUTF8(text);
    errno = 0;
    if (file.write(bytes) == bytes.size())
        return;
    if (const auto* fileDevice = qobject_cast<const QFileDevice*>(&file))
        RaiseFileError(fileDevice->fileName(), FileErrno(*fileDevice));
    RaisePlatformError(PlatformError::PathFileAccessError);
}

QString PESXmlProducer::BuildReleveXML(const Releve& releve, const QString& rootName) const
{
    Step step("PESXmlProducer.BuildReleveXML");
    try {
        step = 10; QString text = QLatin1Char('<') + rootName + QStringLiteral(">\n");
        step = 20; text += BuildReleveHeaderXML(releve);
        step = 30;
        for (const FacturePtr& facture : releve.Factures())
            text += BuildFactureXML(Required(facture), QStringLiteral("FactureIndiv")) + kLf;
        step = 40; text += QStringLiteral("</") + rootName + QLatin1Char('>');
        return text;
    } catch (...) {
        PropagateError(step);
    }
}

QString PESXmlProducer::BuildReleveHeaderXML(const Releve& releve) const
{
    Step step("PESXmlProducer.BuildReleveHeaderXML");
    try {
        Rows rows;
        step = 10; rows.Value(QStringLiteral("IdVer"), FormatNumFix(releve.IdVer, QStringLiteral("0.0")));
        step = 20; rows.Value(QStringLiteral("Annee"), FormatInteger(releve.Annee));
        step = 30;
        if (releve.NumSequence != -1)
            rows.Value(QStringLiteral("NumSequence"), FormatInteger(releve.NumSequence));
        step = 40;
        if (releve.TypeFact != -1)
            rows.Value(QStringLiteral("TypeFact"), TypeName(releve.TypeFact));
        step = 50;
        if (!releve.Numero.isEmpty())
            rows.Value(QStringLiteral("NumeroReleve"), Cut(releve.Numero, 25), kCrLf);
        step = 60;
        if (IsSet(releve.DateReleve))
            rows.Value(QStringLiteral("Date"), FormatDate(releve.DateReleve));
        step = 70;
        if (releve.Emeteur)
            rows.Nested(BuildTiersXML(*releve.Emeteur, QStringLiteral("Emetteur")));
        step = 80;
        for (const TiersPtr& tiers : releve.Tiers())
            rows.Nested(BuildTiersXML(Required(tiers), QStringLiteral("Tiers")));
        step = 90;
        if (!releve.Devise.isEmpty())
            rows.Value(QStringLiteral("Devise"), releve.Devise, QString());
        return rows.Text();
    } catch (...) {
        PropagateError(step);
    }
}

QString PESXmlProducer::BuildFactureXML(const Facture& facture, const QString& elementName) const
{
    Step step("PESXmlProducer.BuildFactureXML");
    try {
        Rows rows;
        step = 10;
        if (facture.TypeFact != -1)
            rows.Value(QStringLiteral("TypeFact"), TypeName(facture.TypeFact));
        step = 20; rows.Value(QStringLiteral("DateEmission"), FormatDate(facture.DateEmission));
        step = 30;
        if (IsSet(facture.DateReglement))
            rows.Value(QStringLiteral("DateReglement"), FormatDate(facture.DateReglement));
        step = 40; rows.Value(QStringLiteral("NumeroFacture"), Cut(facture.NumFacture, 50));
        step = 50;
        if (!facture.NumContrat.isEmpty())
            rows.Value(QStringLiteral("NumeroContrat"), Cut(facture.NumContrat, 50));
        step = 60;
        if (!facture.NumMarche.isEmpty())
            rows.Value(QStringLiteral("NumeroMarche"), Cut(facture.NumMarche, 50));
        step = 70;
        if (!facture.NumEngagement.isEmpty())
            rows.Value(QStringLiteral("NumeroEngagement"), Cut(facture.NumEngagement, 50));
        step = 80;
        for (const ReferencePiecePtr& reference : facture.References())
            rows.Nested(BuildReferenceXML(Required(reference), QStringLiteral("Reference")));
        step = 90;
        if (facture.Debiteur)
            rows.Nested(BuildTiersXML(*facture.Debiteur, QStringLiteral("Debiteur")));
        step = 100;
        for (const TiersPtr& tiers : facture.Tiers())
            rows.Nested(BuildTiersXML(Required(tiers), QStringLiteral("Tiers")));
        step = 110; rows.Value(QStringLiteral("Objet"), Cut(facture.Objet, 160));
        step = 120;
        for (const LigneFacturePtr& ligne : facture.Lignes())
            rows.Nested(BuildLigneFactureXML(Required(ligne), QStringLiteral("LigneFacture")));
        step = 130;
        if (facture.MtRemise != 0)
            rows.Value(QStringLiteral("MtRemise"), FormatNumFix(facture.MtRemise, QStringLiteral("0.##")));
        step = 140;
        if (facture.TauxRemise != 0)
            rows.Value(QStringLiteral("TauxRemise"), FormatNumFix(facture.TauxRemise, QStringLiteral("0.###")));
        step = 150;
        for (const DetailTvaPtr& detail : facture.DetailsTVA())
            rows.Nested(BuildDetailTvaXML(Required(detail), QStringLiteral("DetailTVA")));
        step = 160; rows.Nested(BuildTotalFactureXML(Required(facture.TotalAPayer), QStringLiteral("TotalAPayer")));
        step = 170; rows.Value(QStringLiteral("ModalitesReglement"), Cut(facture.ModalitesReglement, 250));
        step = 180;
        if (!facture.TexteGenerateur.isEmpty())
            rows.Value(QStringLiteral("TexteGenerateur"), Cut(facture.TexteGenerateur, 160));
        step = 190;
        if (!facture.ConditionsGen.isEmpty())
            rows.Value(QStringLiteral("ConditionsGen"), Cut(facture.ConditionsGen, 250));
        return rows.Container(elementName);
    } catch (...) {
        PropagateError(step);
    }
}

QString PESXmlProducer::BuildReferenceXML(const ReferencePiece& reference, const QString& elementName) const
{
    Step step("PESXmlProducer.BuildReferenceXML");
    try {
        Rows rows;
        step = 10;
        if (reference.TypePiece != -1)
            rows.Value(QStringLiteral("TypePiece"), TypeName(reference.TypePiece));
        step = 20;
        if (!reference.NumeroPiece.isEmpty())
            rows.Value(QStringLiteral("NumeroPiece"), Cut(reference.NumeroPiece, 50));
        step = 30;
        if (reference.NumLigne != -1)
            rows.Value(QStringLiteral("NumLigne"), FormatInteger(reference.NumLigne));
        return rows.Container(elementName);
    } catch (...) {
        PropagateError(step);
    }
}

QString PESXmlProducer::BuildDetailTvaXML(const DetailTva& detail, const QString& elementName) const
{
    Step step("PESXmlProducer.BuildDetailTvaXML");
    try {
        Rows rows;
        step = 10; rows.Value(QStringLiteral("TauxTVA"), FormatNumFix(detail.TauxTVA, QStringLiteral("0.##")));
        step = 20; rows.Value(QStringLiteral("MtBaseHT"), FormatNumFix(detail.MtBaseHT, QStringLiteral("0.##")));
        step = 30; rows.Value(QStringLiteral("MtTVA"), FormatNumFix(detail.MtTVA, QStringLiteral("0.##")));
        return rows.Container(elementName);
    } catch (...) {
        PropagateError(step);
    }
}

QString PESXmlProducer::BuildTotalFactureXML(const TotalFacture& total, const QString& elementName) const
{
    Step step("PESXmlProducer.BuildTotalFactureXML");
    try {
        Rows rows;
        step = 10; rows.Value(QStringLiteral("MtTotalHT"), FormatNumFix(total.MontantHT, QStringLiteral("0.##")));
        step = 20; rows.Value(QStringLiteral("MtTotalTVA"), FormatNumFix(total.MontantTVA, QStringLiteral("0.##")));
        step = 30; rows.Value(QStringLiteral("MtTotalTTC"), FormatNumFix(total.MontantTTC, QStringLiteral("0.##")));
        return rows.Container(elementName);
    } catch (...) {
        PropagateError(step);
    }
}

QString PESXmlProducer::BuildLigneFactureXML(const LigneFacture& ligne, const QString& elementName) const
{
    Step step("PESXmlProducer.BuildLigneFactureXML");
    try {
        Rows rows;
        step = 10;
        if (ligne.Periode) {
            rows.Value(QStringLiteral("DateDebut"), FormatDate(ligne.DateDebut));
            rows.Value(QStringLiteral("DateFin"), FormatDate(ligne.DateFin));
        } else {
            for (const QDateTime& date : ligne.Dates())
                rows.Value(QStringLiteral("Date"), FormatDate(date));
        }
        step = 20; rows.Value(QStringLiteral("CodeProduit"), Cut(ligne.CodeProduit, 24));
        step = 30;
        if (!ligne.CodeNature.isEmpty())
            rows.Value(QStringLiteral("CodeNature"), Cut(ligne.CodeNature, 24));
        step = 40;
        if (!ligne.CodeFonction.isEmpty())
            rows.Value(QStringLiteral("CodeFonction"), Cut(ligne.CodeFonction, 24));
        step = 50;
        if (!ligne.Imputation.isEmpty())
            rows.Value(QStringLiteral("NumeroImputation"), Cut(ligne.Imputation, 50));
        step = 60; rows.Value(QStringLiteral("Libelle"), Cut(ligne.Libelle, 100));
        step = 70;
        if (ligne.TypeLigne != 0) {
            if (ligne.MtBase != 0)
                rows.Value(QStringLiteral("MtBase"), FormatNumFix(ligne.MtBase, QStringLiteral("0.##")));
        } else {
            if (!ligne.Unite.isEmpty())
                rows.Value(QStringLiteral("Unite"), Cut(ligne.Unite, 38));
            if (ligne.Quantite != 0)
                rows.Value(QStringLiteral("Quantite"), FormatNumFix(ligne.Quantite, QStringLiteral("0.##")));
            if (ligne.MtUnitHT != 0)
                rows.Value(QStringLiteral("MtUnitaire"), FormatNumFix(ligne.MtUnitHT, QStringLiteral("0.####")));
        }
        step = 80;
        if (ligne.taux != 0)
            rows.Value(QStringLiteral("Taux"), FormatNumFix(ligne.taux, QStringLiteral("0.###")));
        step = 90;
        if (ligne.MtRemise != 0)
            rows.Value(QStringLiteral("MtRemise"), FormatNumFix(ligne.MtRemise, QStringLiteral("0.##")));
        step = 100;
        if (ligne.TauxRemise != 0)
            rows.Value(QStringLiteral("TauxRemise"), FormatNumFix(ligne.TauxRemise, QStringLiteral("0.###")));
        step = 110; rows.Value(QStringLiteral("MtHT"), FormatNumFix(ligne.MontantHT, QStringLiteral("0.##")));
        rows.Value(QStringLiteral("TauxTVA"), FormatNumFix(ligne.TauxTVA, QStringLiteral("0.##")));
        rows.Value(QStringLiteral("MtTVA"), FormatNumFix(ligne.MontantTVA, QStringLiteral("0.##")));
        rows.Value(QStringLiteral("MtTTC"), FormatNumFix(ligne.MontantTTC, QStringLiteral("0.##")));
        step = 120;
        for (const TiersPtr& tiers : ligne.Tiers())
            rows.Nested(BuildTiersXML(Required(tiers), QStringLiteral("Tiers")));
        step = 130; rows.Value(QStringLiteral("Ordre"), FormatInteger(ligne.Ordre));
        step = 140;
        if (ligne.OrdreEdition != -1)
            rows.Value(QStringLiteral("OrdreEdition"), FormatInteger(ligne.OrdreEdition));
        step = 150;
        for (const QString& commentaire : ligne.Commentaires())
            rows.Value(QStringLiteral("Commentaire"), Cut(commentaire, 100));
        return rows.Container(elementName);
    } catch (...) {
        PropagateError(step);
    }
}

QString PESXmlProducer::BuildTiersXML(const Tiers& tiers, const QString& elementName) const
{
    Step step("PESXmlProducer.BuildTiersXML");
    try {
        Rows rows;
        step = 10;
        if (tiers.typTiers != -1)
            rows.Value(QStringLiteral("TypeTiersFacture"), QString::number(tiers.typTiers));
        step = 20;
        // The first identity element stands on the line of the group's start tag.
        rows.Tag(QStringLiteral("<InfoTiers>"), QString());
        step = 30;
        if (!tiers.IdTiers.isEmpty())
            rows.Value(QStringLiteral("IdTiers"), Cut(tiers.IdTiers, 30));
        step = 40;
        if (IsSet(tiers.DteMalade))
            rows.Value(QStringLiteral("DteMalade"), FormatDate(tiers.DteMalade));
        step = 50;
        if (!tiers.NatIdTiers.isEmpty())
            rows.Value(QStringLiteral("NatIdTiers"), tiers.NatIdTiers);
        step = 60;
        if (IsSet(tiers.DteIdTiers))
            rows.Value(QStringLiteral("DteIdTiers"), FormatDate(tiers.DteIdTiers));
        step = 70;
        if (!tiers.RefTiers.isEmpty())
            rows.Value(QStringLiteral("RefTiers"), Cut(tiers.RefTiers, 30));
        step = 80;
        if (!tiers.CatTiers.isEmpty())
            rows.Value(QStringLiteral("CatTiers"), tiers.CatTiers);
        step = 90;
        if (!tiers.NatJur.isEmpty())
            rows.Value(QStringLiteral("NatJur"), tiers.NatJur);
        step = 100;
        if (!tiers.Civilite.isEmpty())
            rows.Value(QStringLiteral("Civilite"), Cut(tiers.Civilite, 10));
        step = 110; rows.Value(QStringLiteral("Nom"), Cut(tiers.Nom, 40));
        step = 120;
        if (!tiers.ComplNom.isEmpty())
            rows.Value(QStringLiteral("ComplNom"), Cut(tiers.ComplNom, 40));
        step = 130;
        if (!tiers.Prenom.isEmpty())
            rows.Value(QStringLiteral("Prenom"), Cut(tiers.Prenom, 38));
        step = 140; rows.Tag(QStringLiteral("</InfoTiers>"), kLf);
        step = 150;
        if (!tiers.Adresse().IsEmpty())
            rows.Nested(BuildAdresseXML(tiers.Adresse(), QStringLiteral("Adresse")));
        step = 160;
        if (tiers.CptBancaire)
            rows.Nested(BuildCompteBancaireXML(*tiers.CptBancaire, QStringLiteral("CpteBancaire")));
        step = 170;
        if (!tiers.NumTva.isEmpty())
            rows.Value(QStringLiteral("NumTVA"), Cut(tiers.NumTva, 24));
        step = 180;
        if (!tiers.Service.isEmpty())
            rows.Value(QStringLiteral("Service"), Cut(tiers.Service, 24));
        return rows.Container(elementName);
    } catch (...) {
        PropagateError(step);
    }
}

QString PESXmlProducer::BuildAdresseXML(const Adresse& adresse, const QString& elementName) const
{
    Step step("PESXmlProducer.BuildAdresseXML");
    try {
        Rows rows;
        step = 10; rows.Value(QStringLiteral("TypAdr"), QString::number(adresse.TypeAdresse));
        step = 20;
        if (!adresse.Adr1.isEmpty())
            rows.Value(QStringLiteral("Adr1"), Cut(adresse.Adr1, 38));
        step = 30;
        if (!adresse.Adr2.isEmpty())
            rows.Value(QStringLiteral("Adr2"), Cut(adresse.Adr2, 38));
        step = 40;
        if (!adresse.Adr3.isEmpty())
            rows.Value(QStringLiteral("Adr3"), Cut(adresse.Adr3, 38));
        step = 50; rows.Value(QStringLiteral("CP"), Cut(adresse.CP, 5));
        step = 60;
        if (!adresse.Ville.isEmpty())
            rows.Value(QStringLiteral("Ville"), Cut(adresse.Ville, 38));
        step = 70; rows.Value(QStringLiteral("CodRes"), adresse.CodeRes ? QStringLiteral("1") : QStringLiteral("0"));
        step = 80;
        if (adresse.CodePays != -1)
            rows.Value(QStringLiteral("CodPays"), FormatInteger(adresse.CodePays));
        step = 90;
        if (IsSet(adresse.DteAdr))
            rows.Value(QStringLiteral("DteAdr"), FormatDate(adresse.DteAdr));
        return rows.Container(elementName);
    } catch (...) {
        PropagateError(step);
    }
}

QString PESXmlProducer::BuildCompteBancaireXML(const CompteBancaire& compte, const QString& elementName) const
{
    Step step("PESXmlProducer.BuildCompteBancaireXML");
    try {
        Rows rows;
        step = 10;
        if (!compte.IdPays.isEmpty())
            rows.Value(QStringLiteral("IdPayInt"), Cut(compte.IdPays, 4));
        step = 20;
        if (!compte.IdBanque.isEmpty())
            rows.Value(QStringLiteral("IdBancInt"), Cut(compte.IdBanque, 11));
        step = 30; rows.Value(QStringLiteral("CodeEtab"), Cut(compte.CodeEtablissement, 5));
        step = 40; rows.Value(QStringLiteral("CodeGuic"), Cut(compte.CodeGuichet, 5));
        step = 50; rows.Value(QStringLiteral("IdCpte"), Cut(compte.IdCompte, 11));
        step = 60; rows.Value(QStringLiteral("CleRib"), FormatInteger(compte.CleRib));
        step = 70;
        if (!compte.LibelleBanque.isEmpty())
            rows.Value(QStringLiteral("LibBanc"), Cut(compte.LibelleBanque, 24));
        step = 80; rows.Value(QStringLiteral("TitCpte"), Cut(compte.Titulaire, 32));
        step = 90;
        if (IsSet(compte.DateBanque))
            rows.Value(QStringLiteral("DteBanc"), FormatDate(compte.DateBanque));
        return rows.Container(elementName);
    } catch (...) {
        PropagateError(step);
    }
}

QString PESXmlProducer::FormatNumFix(double value, const QString& pattern)
{
    Step step("PESXmlProducer.FormatNumFix");
    try {
        step = 10;
        // "0", then optionally "." with mandatory '0' decimals and optional '#' ones.
        const QStringView view(pattern);
        const qsizetype point = view.indexOf(QLatin1Char('.'));
        const QStringView decimalsPattern = point < 0 ? QStringView() : view.mid(point + 1);
        const qsizetype decimals = decimalsPattern.size();
        const qsizetype mandatory = decimalsPattern.count(QLatin1Char('0'));
        const bool wellFormed = view.left(point < 0 ? view.size() : point) == QLatin1String("0")
                                && decimalsPattern.lastIndexOf(QLatin1Char('0')) == mandatory - 1
                                && decimalsPattern.count(QLatin1Char('#')) == decimals - mandatory;
        if (!wellFormed)
            RaisePlatformError(PlatformError::InvalidCall);
        step = 20;
        // Infinity or NaN cannot come from a statement; "0" keeps the file valid.
        if (!std::isfinite(value))
            value = 0;
        step = 30;
        QString text = DecimalRounding::RoundedDigits(std::fabs(value), static_cast<int>(decimals),
                                                      DecimalRounding::Tie::AwayFromZero);
        qsizetype dropped = 0;
        while (dropped < decimals - mandatory && text.endsWith(QLatin1Char('0'))) {
            text.chop(1);
            ++dropped;
        }
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        step = 40;
        if (value < 0)
            text.prepend(QLatin1Char('-'));
        return text;
    } catch (...) {
        PropagateError(step);
    }
}

QByteArray PESXmlProducer::AToUTF8(const QString& text)
{
    Step step("PESXmlProducer.AToUTF8");
    try {
        step = 10; return text.toUtf8();
    } catch (...) {
        PropagateError(step);
    }
}

QString PESXmlProducer::EscapeXML(const QString& text)
{
    // Most values need no change: hand back the same shared text.
    const auto needsChange = [](QChar c) {
        const char16_t u = c.unicode();
        return u == u'&' || u == u'>' || u == u'<' || u == u'\'' || u == u'"' || QChar::isSurrogate(u)
               || IsForbiddenInXml(u);
    };
    if (std::none_of(text.begin(), text.end(), needsChange))
        return text;

    // One pass gives the same text as the five replacements in turn, the
    // ampersand first.
    QString escaped;
    escaped.reserve(text.size() + text.size() / 8);
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        switch (c) {
            case u'&': escaped += QStringLiteral("&amp;"); continue;
            case u'>': escaped += QStringLiteral("&gt;"); continue;
            case u'<': escaped += QStringLiteral("&lt;"); continue;
            case u'\'': escaped += QStringLiteral("&apos;"); continue;
            case u'"': escaped += QStringLiteral("&quot;"); continue;
            default: break;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            escaped += text.at(i);
            escaped += text.at(++i);
        } else if (QChar::isSurrogate(c) || IsForbiddenInXml(c)) {
            // Not a character of XML 1.0 (or half of a pair cut by truncation):
            // a blank keeps the file well-formed.
            escaped += QLatin1Char(' ');
        } else {
            escaped += QChar(c);
        }
    }
    return escaped;
}

QString PESXmlProducer::BuildTagXML(const QString& elementName, const QString& attributeName, const QString& value)
{
    const QString escaped = EscapeXML(value);
    QString tag;
    tag.reserve(elementName.size() + attributeName.size() + escaped.size() + 7);
    tag += QLatin1Char('<');
    tag += elementName;
    tag += QLatin1Char(' ');
    tag += attributeName;
    tag += QLatin1String("=\"");
    tag += escaped;
    tag += QLatin1String("\"/>");
    return tag;
}

QString PESXmlProducer::FormatInteger(qint64 value) { return value == 0 ? QString() : QString::number(value); }

QString PESXmlProducer::FormatDate(const QDateTime& date)
{
    const QDate day = date.date();
    if (!day.isValid())
        return kZeroDate;
    return QStringLiteral("%1-%2-%3")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

} // namespace pivaro
