/*
 * Turns the objects of a statement into PES XML elements, appended as UTF-8 to the caller's
 * XmlText. Control runs downwards: header and invoice call the writers of their parties,
 * references, lines and totals, and a party calls those of its address and bank account. Writer
 * state follows these calls: line_ holds the source line being written, cuts_ tallies shortened
 * texts against it, and parties_ keeps finished party texts for copying. Nothing here locks, so
 * calls on one Writer must not overlap. The Build functions run the same code on a Writer of their
 * own.
 */
#include "pes/PesXmlElements.h"

#include "base/LibErrors.h"
#include "model/Constantes.h"

namespace pivaro::PesXmlElements {

namespace {

// Turns a null pointer into an ObjectNotSet failure before anything reads through it. Callers use
// it for list entries and for the total, which must exist; a party that may be absent is tested
// with a plain if instead.
template <class T> const T& Required(const std::shared_ptr<T>& object)
{
    if (!object)
        RaisePlatformError(PlatformError::ObjectNotSet);
    return *object;
}

// Parties kept at most: those of a statement's few suppliers and card holders
// fit many times over.
constexpr std::size_t kKeptParties = 4096;

// Optional dates are tested here because XmlText::Date does not leave the element out: it writes
// 1899-12-30 for a date that has no valid day.
bool IsSet(const QDateTime& date) { return !date.isNull(); }

// Callers test for -1, the unset code, before they ask for the label, so 0 is looked up like any
// other code.
QString TypeName(qint32 code) { return Constantes::GetLibelleTypeFact(code); }

// An element written by `write`, as text.
template <class Write> QString AsText(Write write)
{
    // A new Writer for each call means that no party text is reused, that line_ is 0 unless the
    // element sets it, and that the tally of cuts goes away with the Writer.
    XmlText text;
    Writer writer;
    write(writer, text);
    return QString::fromUtf8(text.Bytes());
}

} // namespace

void CutTexts::Add(qint32 line, QByteArrayView element, qsizetype length, qsizetype kept)
{
    CutTexts one;
    one.count = 1;
    one.firstLine = line;
    one.firstElement = element.toByteArray();
    one.firstLength = length;
    one.firstKept = kept;
    Merge(one);
}

void CutTexts::Merge(const CutTexts& other)
{
    // An empty tally still has firstLine 0, which would pass for the earliest cut and wipe out the
    // real element and lengths.
    if (other.count == 0)
        return;
    if (count == 0 || other.firstLine < firstLine) {
        firstLine = other.firstLine;
        firstElement = other.firstElement;
        firstLength = other.firstLength;
        firstKept = other.firstKept;
    }
    count += other.count;
}

QString CutTexts::Warning(const QString& name) const
{
    // Callers can take an empty string as the sign that nothing was shortened.
    if (count == 0)
        return QString();
    const QString where =
        firstLine > 0 ? QStringLiteral("à la ligne %1").arg(firstLine) : QStringLiteral("dans l'en-tête du relevé");
    const QString what = count > 1 ? QStringLiteral("%1 textes coupés à la longueur que le format PES leur permet")
                                   : QStringLiteral("%1 texte coupé à la longueur que le format PES lui permet");
    // Each part is filled in before the parts are joined, so a percent sign in the file name
    // cannot be taken for a later placeholder. An Objet of 200 characters, for instance, is
    // reported as 200 characters with 160 kept.
    return QStringLiteral("Fichier %1 : ").arg(name) + what.arg(count)
           + QStringLiteral(", le premier %1 (%2 : %3 caractères, %4 gardés).")
                 .arg(where, QString::fromLatin1(firstElement))
                 .arg(firstLength)
                 .arg(firstKept);
}

// The result is a view into `text`, not a copy, so it must be used while that string lives and
// stays unchanged; the callers pass it straight to Value.
QStringView Writer::Cut(QByteArrayView element, const QString& text, qsizetype maxLength)
{
    // A text of exactly the permitted length is not a cut: with a limit of 25, 25 characters pass
    // uncounted and 26 are recorded as 26 and 25.
    if (text.size() > maxLength)
        cuts_.Add(line_, element, text.size(), maxLength);
    // The length is taken before escaping, so an ampersand counts as one character although it
    // takes five bytes in the file. If the cut splits a surrogate pair, the escaping writes a
    // blank for the half that remains.
    return QStringView(text).left(maxLength);
}

void Writer::WriteReleveHeader(XmlText& out, const Releve& releve)
{
    // The step number is set before the work it stands for, so when something throws it still
    // tells which part was running.
    Step step("PESXmlProducer.BuildReleveHeaderXML");
    WithTrace(step, [&] {
        // The header has no source line, and a Writer used before could still hold the line of an
        // invoice.
        line_ = 0;
        step = 10; out.Number("IdVer", releve.IdVer, kPattern0_0);
        // Integer writes an empty V for 0, where PlainInteger would write the digit.
        step = 20; out.Integer("Annee", releve.Annee);
        step = 30;
        // Only -1 leaves the element out; a sequence of 0 is written, with an empty V.
        if (releve.NumSequence != -1)
            out.Integer("NumSequence", releve.NumSequence);
        step = 40;
        if (releve.TypeFact != -1)
            out.Value("TypeFact", TypeName(releve.TypeFact));
        step = 50;
        // This element passes its own line end, CR LF, so its bytes differ from those of its
        // neighbours, and changing it changes the file.
        if (!releve.Numero.isEmpty())
            out.Value("NumeroReleve", Cut("NumeroReleve", releve.Numero, 25), "\r\n");
        step = 60;
        if (IsSet(releve.DateReleve))
            out.Date("Date", releve.DateReleve);
        step = 70;
        if (releve.Emeteur) {
            // Container writers stop right after their end tag, so whoever calls them adds the
            // line feed.
            WriteTiers(out, releve.Emeteur, "Emetteur");
            out.Raw("\n");
        }
        step = 80;
        for (const TiersPtr& tiers : releve.Tiers()) {
            // The shared-pointer overload of WriteTiers reads through the pointer without a test,
            // so a null entry has to be stopped here.
            Required(tiers);
            WriteTiers(out, tiers, "Tiers");
            out.Raw("\n");
        }
        step = 90;
        // The empty line end leaves the first invoice's start tag on the same line as this
        // element.
        if (!releve.Devise.isEmpty())
            out.Value("Devise", releve.Devise, QByteArrayView());
    });
}

WrittenTotals Writer::WriteFacture(XmlText& out, const Facture& facture, QByteArrayView elementName)
{
    Step step("PESXmlProducer.BuildFactureXML");
    return WithTrace(step, [&] {
        // Cuts in the invoice's own fields, and in its parties, are reported against this line
        // until an invoice line sets another.
        line_ = facture.LigneCsv;
        out.Start(elementName);
        step = 10;
        if (facture.TypeFact != -1)
            out.Value("TypeFact", TypeName(facture.TypeFact));
        // The issue date is written without a test, so a missing one appears as 1899-12-30,
        // whereas a missing payment date leaves its element out.
        step = 20; out.Date("DateEmission", facture.DateEmission);
        step = 30;
        if (IsSet(facture.DateReglement))
            out.Date("DateReglement", facture.DateReglement);
        // Mandatory elements such as this one are written even when the text is empty, giving an
        // empty V; optional ones are skipped.
        step = 40; out.Value("NumeroFacture", Cut("NumeroFacture", facture.NumFacture, 50));
        step = 50;
        if (!facture.NumContrat.isEmpty())
            out.Value("NumeroContrat", Cut("NumeroContrat", facture.NumContrat, 50));
        step = 60;
        if (!facture.NumMarche.isEmpty())
            out.Value("NumeroMarche", Cut("NumeroMarche", facture.NumMarche, 50));
        step = 70;
        if (!facture.NumEngagement.isEmpty())
            out.Value("NumeroEngagement", Cut("NumeroEngagement", facture.NumEngagement, 50));
        step = 80;
        for (const ReferencePiecePtr& reference : facture.References()) {
            WriteReference(out, Required(reference), "Reference");
            out.Raw("\n");
        }
        step = 90;
        if (facture.Debiteur) {
            WriteTiers(out, facture.Debiteur, "Debiteur");
            out.Raw("\n");
        }
        step = 100;
        for (const TiersPtr& tiers : facture.Tiers()) {
            Required(tiers);
            WriteTiers(out, tiers, "Tiers");
            out.Raw("\n");
        }
        step = 110; out.Value("Objet", Cut("Objet", facture.Objet, 160));
        step = 120;
        for (const LigneFacturePtr& ligne : facture.Lignes()) {
            WriteLigneFacture(out, Required(ligne), "LigneFacture");
            out.Raw("\n");
        }
        // Each invoice line has left line_ at its own number. Without this, a cut in the closing
        // texts would be reported for the last line instead of the invoice.
        line_ = facture.LigneCsv;
        step = 130;
        // A discount of exactly 0 counts as absent. The test is on the raw value, so a tiny
        // discount that rounds to zero is still written.
        if (facture.MtRemise != 0)
            out.Number("MtRemise", facture.MtRemise, kPattern0_00);
        step = 140;
        if (facture.TauxRemise != 0)
            out.Number("TauxRemise", facture.TauxRemise, kPattern0_000);
        step = 150;
        for (const DetailTvaPtr& detail : facture.DetailsTVA()) {
            WriteDetailTva(out, Required(detail), "DetailTVA");
            out.Raw("\n");
        }
        // A missing total fails the whole invoice, since the totals returned to the caller come
        // from this element.
        step = 160; const WrittenTotals totals = WriteTotalFacture(out, Required(facture.TotalAPayer), "TotalAPayer");
        out.Raw("\n");
        step = 170; out.Value("ModalitesReglement", Cut("ModalitesReglement", facture.ModalitesReglement, 250));
        step = 180;
        if (!facture.TexteGenerateur.isEmpty())
            out.Value("TexteGenerateur", Cut("TexteGenerateur", facture.TexteGenerateur, 160));
        step = 190;
        if (!facture.ConditionsGen.isEmpty())
            out.Value("ConditionsGen", Cut("ConditionsGen", facture.ConditionsGen, 250));
        out.End(elementName);
        return totals;
    });
}

void Writer::WriteReference(XmlText& out, const ReferencePiece& reference, QByteArrayView elementName)
{
    Step step("PESXmlProducer.BuildReferenceXML");
    WithTrace(step, [&] {
        out.Start(elementName);
        step = 10;
        if (reference.TypePiece != -1)
            out.Value("TypePiece", TypeName(reference.TypePiece));
        step = 20;
        if (!reference.NumeroPiece.isEmpty())
            out.Value("NumeroPiece", Cut("NumeroPiece", reference.NumeroPiece, 50));
        step = 30;
        if (reference.NumLigne != -1)
            out.Integer("NumLigne", reference.NumLigne);
        out.End(elementName);
    });
}

// All three figures are written even when they are 0, unlike the optional amounts of an invoice.
void Writer::WriteDetailTva(XmlText& out, const DetailTva& detail, QByteArrayView elementName)
{
    Step step("PESXmlProducer.BuildDetailTvaXML");
    WithTrace(step, [&] {
        out.Start(elementName);
        step = 10; out.Number("TauxTVA", detail.TauxTVA, kPattern0_00);
        step = 20; out.Number("MtBaseHT", detail.MtBaseHT, kPattern0_00);
        step = 30; out.Number("MtTVA", detail.MtTVA, kPattern0_00);
        out.End(elementName);
    });
}

WrittenTotals Writer::WriteTotalFacture(XmlText& out, const TotalFacture& total, QByteArrayView elementName)
{
    Step step("PESXmlProducer.BuildTotalFactureXML");
    return WithTrace(step, [&] {
        // Read back from the digits written, so that what is told cannot differ from the file.
        WrittenTotals written;
        out.Start(elementName);
        // Number returns a view of the digits inside the XmlText buffer. It has to be converted
        // before the next write, which may move the buffer and leave the view dangling.
        step = 10; written.MtTotalHT = Amount::FromDecimalText(out.Number("MtTotalHT", total.MontantHT, kPattern0_00));
        step = 20;
        written.MtTotalTVA = Amount::FromDecimalText(out.Number("MtTotalTVA", total.MontantTVA, kPattern0_00));
        step = 30;
        written.MtTotalTTC = Amount::FromDecimalText(out.Number("MtTotalTTC", total.MontantTTC, kPattern0_00));
        out.End(elementName);
        return written;
    });
}

void Writer::WriteLigneFacture(XmlText& out, const LigneFacture& ligne, QByteArrayView elementName)
{
    Step step("PESXmlProducer.BuildLigneFactureXML");
    WithTrace(step, [&] {
        // Cuts in this line and its parties are reported for its own source line. The value is not
        // put back here; WriteFacture does that after its last line.
        line_ = ligne.LigneCsv;
        out.Start(elementName);
        step = 10;
        // A period gives a start and an end date, both written untested; otherwise there is one
        // Date element for each entry, and none when the list is empty.
        if (ligne.Periode) {
            out.Date("DateDebut", ligne.DateDebut);
            out.Date("DateFin", ligne.DateFin);
        } else {
            for (const QDateTime& date : ligne.Dates())
                out.Date("Date", date);
        }
        step = 20; out.Value("CodeProduit", Cut("CodeProduit", ligne.CodeProduit, 24));
        step = 30;
        if (!ligne.CodeNature.isEmpty())
            out.Value("CodeNature", Cut("CodeNature", ligne.CodeNature, 24));
        step = 40;
        if (!ligne.CodeFonction.isEmpty())
            out.Value("CodeFonction", Cut("CodeFonction", ligne.CodeFonction, 24));
        step = 50;
        if (!ligne.Imputation.isEmpty())
            out.Value("NumeroImputation", Cut("NumeroImputation", ligne.Imputation, 50));
        step = 60; out.Value("Libelle", Cut("Libelle", ligne.Libelle, 100));
        step = 70;
        // Lines of type 0 are described by unit, quantity and unit price; other types carry only a
        // base amount. Each of these is left out when empty or 0.
        if (ligne.TypeLigne != 0) {
            if (ligne.MtBase != 0)
                out.Number("MtBase", ligne.MtBase, kPattern0_00);
        } else {
            if (!ligne.Unite.isEmpty())
                out.Value("Unite", Cut("Unite", ligne.Unite, 38));
            if (ligne.Quantite != 0)
                out.Number("Quantite", ligne.Quantite, kPattern0_00);
            if (ligne.MtUnitHT != 0)
                out.Number("MtUnitaire", ligne.MtUnitHT, kPattern0_0000);
        }
        step = 80;
        if (ligne.taux != 0)
            out.Number("Taux", ligne.taux, kPattern0_000);
        step = 90;
        if (ligne.MtRemise != 0)
            out.Number("MtRemise", ligne.MtRemise, kPattern0_00);
        step = 100;
        if (ligne.TauxRemise != 0)
            out.Number("TauxRemise", ligne.TauxRemise, kPattern0_000);
        // These four amounts are written even at 0, so every line shows its net, rate, tax and
        // gross.
        step = 110; out.Number("MtHT", ligne.MontantHT, kPattern0_00);
        out.Number("TauxTVA", ligne.TauxTVA, kPattern0_00);
        out.Number("MtTVA", ligne.MontantTVA, kPattern0_00);
        out.Number("MtTTC", ligne.MontantTTC, kPattern0_00);
        step = 120;
        for (const TiersPtr& tiers : ligne.Tiers()) {
            Required(tiers);
            WriteTiers(out, tiers, "Tiers");
            out.Raw("\n");
        }
        step = 130; out.Integer("Ordre", ligne.Ordre);
        step = 140;
        if (ligne.OrdreEdition != -1)
            out.Integer("OrdreEdition", ligne.OrdreEdition);
        step = 150;
        for (const QString& commentaire : ligne.Commentaires())
            out.Value("Commentaire", Cut("Commentaire", commentaire, 100));
        out.End(elementName);
    });
}

void Writer::WriteTiers(XmlText& out, const TiersPtr& tiers, QByteArrayView elementName)
{
    // A text copied counts its cuts again, for the line it is copied for.
    const auto count = [this](CutTexts cuts) {
        if (cuts.count > 0)
            cuts.firstLine = line_;
        cuts_.Merge(cuts);
    };
    // The lookup is by address, not content: two equal parties held in separate objects are each
    // built and kept.
    const auto found = parties_.find(tiers.get());
    if (found != parties_.end()) {
        for (const KeptText& kept : found->second.texts) {
            // The element name is part of the text, so one party written as both Debiteur and
            // Tiers needs a kept text for each name.
            if (kept.element == elementName) {
                out.Append(kept.text);
                count(kept.cuts);
                return;
            }
        }
    }
    // The party is built in a buffer of its own, so that its bytes can be kept and a failure
    // halfway adds nothing to `out`.
    XmlText text;
    // The running tally is set aside so that cuts_ holds this party's cuts alone while it is
    // built; they are kept with the text for later copies.
    const CutTexts before = std::exchange(cuts_, CutTexts());
    try {
        WriteTiers(text, *tiers, elementName);
    } catch (...) {
        // Without this, a failure would lose the cuts counted before this party.
        cuts_ = before;
        throw;
    }
    // Takes out the party's cuts and puts the earlier tally back in one move; count then adds the
    // two together.
    CutTexts cuts = std::exchange(cuts_, before);
    count(cuts);
    out.Append(text.Bytes());
    // Forgetting everything at the limit costs only time: a party met again is rebuilt with the
    // same text. A further name for a party already kept does not trigger it.
    if (found == parties_.end() && parties_.size() >= kKeptParties)
        parties_.clear();
    KeptParty& kept = found != parties_.end() ? found->second : parties_[tiers.get()];
    kept.tiers = tiers;
    // The name is copied because `elementName` is only a view and may not outlive the call, while
    // the kept text does.
    kept.texts.push_back({elementName.toByteArray(), text.Bytes().toByteArray(), std::move(cuts)});
}

// Builds the element from the fields each time and neither reads nor fills parties_; the
// shared-pointer overload calls it for a party it has not yet kept under that name.
void Writer::WriteTiers(XmlText& out, const Tiers& tiers, QByteArrayView elementName)
{
    Step step("PESXmlProducer.BuildTiersXML");
    WithTrace(step, [&] {
        out.Start(elementName);
        step = 10;
        // PlainInteger keeps a type of 0 visible as the digit 0; only -1 means unset.
        if (tiers.typTiers != -1)
            out.PlainInteger("TypeTiersFacture", tiers.typTiers);
        // The first identity element stands on the line of the group's start tag.
        step = 20; out.Raw("<InfoTiers>");
        step = 30;
        if (!tiers.IdTiers.isEmpty())
            out.Value("IdTiers", Cut("IdTiers", tiers.IdTiers, 30));
        step = 40;
        if (IsSet(tiers.DteMalade))
            out.Date("DteMalade", tiers.DteMalade);
        step = 50;
        // Written whole: this value, CatTiers and NatJur do not go through Cut, so a long one is
        // neither shortened nor counted.
        if (!tiers.NatIdTiers.isEmpty())
            out.Value("NatIdTiers", tiers.NatIdTiers);
        step = 60;
        if (IsSet(tiers.DteIdTiers))
            out.Date("DteIdTiers", tiers.DteIdTiers);
        step = 70;
        if (!tiers.RefTiers.isEmpty())
            out.Value("RefTiers", Cut("RefTiers", tiers.RefTiers, 30));
        step = 80;
        if (!tiers.CatTiers.isEmpty())
            out.Value("CatTiers", tiers.CatTiers);
        step = 90;
        if (!tiers.NatJur.isEmpty())
            out.Value("NatJur", tiers.NatJur);
        step = 100;
        if (!tiers.Civilite.isEmpty())
            out.Value("Civilite", Cut("Civilite", tiers.Civilite, 10));
        step = 110; out.Value("Nom", Cut("Nom", tiers.Nom, 40));
        step = 120;
        if (!tiers.ComplNom.isEmpty())
            out.Value("ComplNom", Cut("ComplNom", tiers.ComplNom, 40));
        step = 130;
        if (!tiers.Prenom.isEmpty())
            out.Value("Prenom", Cut("Prenom", tiers.Prenom, 38));
        step = 140; out.Raw("</InfoTiers>\n");
        step = 150;
        // An empty address leaves out the whole group, which would otherwise still appear with its
        // mandatory type, postcode and residence code.
        if (!tiers.Adresse().IsEmpty()) {
            WriteAdresse(out, tiers.Adresse(), "Adresse");
            out.Raw("\n");
        }
        step = 160;
        if (tiers.CptBancaire) {
            WriteCompteBancaire(out, *tiers.CptBancaire, "CpteBancaire");
            out.Raw("\n");
        }
        step = 170;
        if (!tiers.NumTva.isEmpty())
            out.Value("NumTVA", Cut("NumTVA", tiers.NumTva, 24));
        step = 180;
        if (!tiers.Service.isEmpty())
            out.Value("Service", Cut("Service", tiers.Service, 24));
        out.End(elementName);
    });
}

void Writer::WriteAdresse(XmlText& out, const Adresse& adresse, QByteArrayView elementName)
{
    Step step("PESXmlProducer.BuildAdresseXML");
    WithTrace(step, [&] {
        out.Start(elementName);
        step = 10; out.PlainInteger("TypAdr", adresse.TypeAdresse);
        step = 20;
        if (!adresse.Adr1.isEmpty())
            out.Value("Adr1", Cut("Adr1", adresse.Adr1, 38));
        step = 30;
        if (!adresse.Adr2.isEmpty())
            out.Value("Adr2", Cut("Adr2", adresse.Adr2, 38));
        step = 40;
        if (!adresse.Adr3.isEmpty())
            out.Value("Adr3", Cut("Adr3", adresse.Adr3, 38));
        // Only five characters are kept, so "75001 CEDEX" becomes "75001" and counts as a cut from
        // 11 to 5.
        step = 50; out.Value("CP", Cut("CP", adresse.CP, 5));
        step = 60;
        if (!adresse.Ville.isEmpty())
            out.Value("Ville", Cut("Ville", adresse.Ville, 38));
        step = 70; out.Value("CodRes", adresse.CodeRes ? u"1" : u"0");
        step = 80;
        if (adresse.CodePays != -1)
            out.Integer("CodPays", adresse.CodePays);
        step = 90;
        if (IsSet(adresse.DteAdr))
            out.Date("DteAdr", adresse.DteAdr);
        out.End(elementName);
    });
}

void Writer::WriteCompteBancaire(XmlText& out, const CompteBancaire& compte, QByteArrayView elementName)
{
    Step step("PESXmlProducer.BuildCompteBancaireXML");
    WithTrace(step, [&] {
        out.Start(elementName);
        step = 10;
        if (!compte.IdPays.isEmpty())
            out.Value("IdPayInt", Cut("IdPayInt", compte.IdPays, 4));
        step = 20;
        if (!compte.IdBanque.isEmpty())
            out.Value("IdBancInt", Cut("IdBancInt", compte.IdBanque, 11));
        // The bank code, branch code, account number, key and holder are written even when empty,
        // while the country and bank identifiers before them are optional.
        step = 30; out.Value("CodeEtab", Cut("CodeEtab", compte.CodeEtablissement, 5));
        step = 40; out.Value("CodeGuic", Cut("CodeGuic", compte.CodeGuichet, 5));
        step = 50; out.Value("IdCpte", Cut("IdCpte", compte.IdCompte, 11));
        step = 60; out.Integer("CleRib", compte.CleRib);
        step = 70;
        if (!compte.LibelleBanque.isEmpty())
            out.Value("LibBanc", Cut("LibBanc", compte.LibelleBanque, 24));
        step = 80; out.Value("TitCpte", Cut("TitCpte", compte.Titulaire, 32));
        step = 90;
        if (IsSet(compte.DateBanque))
            out.Date("DteBanc", compte.DateBanque);
        out.End(elementName);
    });
}

QString BuildReleveXML(const Releve& releve, const QString& rootName)
{
    Step step("PESXmlProducer.BuildReleveXML");
    return WithTrace(step, [&] {
        XmlText text;
        // One Writer serves the whole document, so a party shared by many invoices is built once
        // for each element name. Its cuts are not handed to the caller.
        Writer writer;
        const QByteArray root = rootName.toUtf8();
        step = 10; text.Start(root);
        step = 20; writer.WriteReleveHeader(text, releve);
        step = 30;
        for (const FacturePtr& facture : releve.Factures()) {
            // A null invoice stops the build with an exception, so no partial text is returned.
            writer.WriteFacture(text, Required(facture), "FactureIndiv");
            text.Raw("\n");
        }
        step = 40; text.End(root);
        // The text is made as UTF-8 and decoded once at the end, so a large statement is briefly
        // held in both forms.
        return QString::fromUtf8(text.Bytes());
    });
}

QString BuildReleveHeaderXML(const Releve& releve)
{
    return AsText([&](Writer& writer, XmlText& out) { writer.WriteReleveHeader(out, releve); });
}

QString BuildFactureXML(const Facture& facture, const QString& elementName)
{
    // The UTF-8 name is a temporary that lives until the call returns, which is long enough
    // because the writers take it as a view.
    return AsText([&](Writer& writer, XmlText& out) { writer.WriteFacture(out, facture, elementName.toUtf8()); });
}

QString BuildReferenceXML(const ReferencePiece& reference, const QString& elementName)
{
    return AsText([&](Writer& writer, XmlText& out) { writer.WriteReference(out, reference, elementName.toUtf8()); });
}

QString BuildDetailTvaXML(const DetailTva& detail, const QString& elementName)
{
    return AsText([&](Writer& writer, XmlText& out) { writer.WriteDetailTva(out, detail, elementName.toUtf8()); });
}

QString BuildTotalFactureXML(const TotalFacture& total, const QString& elementName)
{
    // The totals that WriteTotalFacture reads back are dropped here; only the text is returned.
    return AsText([&](Writer& writer, XmlText& out) { writer.WriteTotalFacture(out, total, elementName.toUtf8()); });
}

QString BuildLigneFactureXML(const LigneFacture& ligne, const QString& elementName)
{
    return AsText([&](Writer& writer, XmlText& out) { writer.WriteLigneFacture(out, ligne, elementName.toUtf8()); });
}

QString BuildTiersXML(const Tiers& tiers, const QString& elementName)
{
    // A plain reference selects the overload that bypasses the kept texts, as there is no shared
    // pointer to hold the party with.
    return AsText([&](Writer& writer, XmlText& out) { writer.WriteTiers(out, tiers, elementName.toUtf8()); });
}

QString BuildAdresseXML(const Adresse& adresse, const QString& elementName)
{
    return AsText([&](Writer& writer, XmlText& out) { writer.WriteAdresse(out, adresse, elementName.toUtf8()); });
}

QString BuildCompteBancaireXML(const CompteBancaire& compte, const QString& elementName)
{
    return AsText([&](Writer& writer, XmlText& out) { writer.WriteCompteBancaire(out, compte, elementName.toUtf8()); });
}

} // namespace pivaro::PesXmlElements
