#include "builders/AmexReleveBuilder.h"

#include "base/LibDates.h"
#include "store/Connection.h"

#include <limits>

namespace pivaro {

namespace {

// Columns of the layout.
enum Col : qsizetype {
    // Positions count from 0, so 1 is the second field; the gaps are columns that are not read.
    ColDateReleve = 1,
    ColNumero = 2,
    ColNumMarche = 4,
    ColNumEngagement = 5,
    ColContratCFI = 10,
    ColFournisseur = 11,
    ColIdPorteur = 12,
    ColNomPorteur = 13,
    ColNumeroPiece = 14,
    ColDateTransaction = 15,
    ColNumFacture = 16,
    ColAvoir = 17,
    ColDevise = 19,
    ColDateEmission = 20,
    ColTotalHT = 21,
    ColTotalTVA = 22,
    ColTotalTTC = 23,
    ColCodeProduit = 25,
    ColQuantite = 26,
    ColUnite = 27,
    ColMtUnitHT = 29,
    ColTauxTVA = 30,
    ColMontantHT = 32,
    ColMontantTVA = 33,
    ColMontantTTC = 34,
    ColLibelle = 35,
    ColImputation = 38,
    ColSiret = 41,
    ColAdr1 = 42,
    ColAdr2 = 43,
};

// The supplier's SIRET and address are given only by lines of more than 40 fields.
constexpr qsizetype kChampsSansAdresse = 40;
// The contract field holds two values: these first characters are the contract number, the rest is
// the CFI's number.
constexpr qsizetype kLongueurContrat = 6;
constexpr qsizetype kLongueurSiret = 14;

} // namespace

QDateTime AmexReleveBuilder::Date(const CsvFields& lineContent, qsizetype column)
{
    return shared_.Date(Champ(lineContent, column), LibDates::CDate);
}

bool AmexReleveBuilder::EstAvoir(const CsvFields& lineContent)
{
    // Asked anew for each line: the invoice takes its mark from its first line, while a detail
    // line follows its own.
    return Champ(lineContent, ColAvoir) == QLatin1String("A");
}

AmexReleveBuilder::AmexReleveBuilder() : ReleveBuilder(QStringLiteral("AmexReleveBuilder"), QStringLiteral("AMEX")) {}

qsizetype AmexReleveBuilder::ChampsRequis(qint32 lineNum, const CsvFields& lineContent) const
{
    // The header is only checked; a line that gives more than the transaction gives the supplier's address too.
    if (lineNum == 1)
        return 0;
    // The highest column read plus one: 43 + 1 = 44 with the address, 38 + 1 = 39 without. Reading
    // a further column means raising these.
    return lineContent.Count() > kChampsSansAdresse ? ColAdr2 + 1 : ColImputation + 1;
}

void AmexReleveBuilder::ForgetFile()
{
    ReleveBuilder::ForgetFile();
    // Only the resolved CFIs go; myCFIsSignales stays, so what it recorded carries over to the
    // next file.
    cfisLus_.clear();
}

void AmexReleveBuilder::ReadLine(Step& step, qint32 lineNum, const CsvFields& lineContent)
{
    step = 20;
    if (lineNum == 1) {
        // The columns are read by their place; the header line is only checked.
        step = 30; ReadColumnsHeaders(lineContent);
        return;
    }
    step = 50;
    if (lineNum == 2) {
        AjouteCollectiviteManquante(step, 60, QStringLiteral("Ma collectivité"));
        step = 140; SetDateReleve(step, 150, Date(lineContent, ColDateReleve));
        step = 170;
        // Needs the date set just above. Number "12", 5 March 2024 and contract field "ABCDEF789"
        // give "1220240305ABCDEF".
        myReleve->Numero = Champ(lineContent, ColNumero).toString()
                           + myReleve->DateReleve.toString(QStringLiteral("yyyyMMdd"))
                           + Champ(lineContent, ColContratCFI).left(kLongueurContrat).toString();
        step = 180; myReleve->Devise = Champ(lineContent, ColDevise).toString();
    }
    step = 210; const QStringView key = Champ(lineContent, ColNumFacture);
    step = 220; FacturePtr facture = myReleve->Factures().Find(key);
    step = 260;
    if (!facture) {
        // The invoice is read in full before it joins the statement, so a failure in ReadFacture
        // leaves no half-filled invoice there. It is filed under the number from the same column
        // as `key`, which is how later lines find it.
        facture = ReadFacture(lineContent);
        facture->LigneCsv = lineNum;
        NouvelleFacture();
        step = 270; myReleve->Factures().Add(facture, facture->NumFacture);
        // Must come before NextNumLigne; a line of an invoice already known skips this reset.
        step = 290; numLigne = 0;
    }
    step = 320; const qint16 ordre = NextNumLigne(*facture);
    step = 330; const LigneFacturePtr ligne = ReadLigneFacture(lineContent);
    step = 340; ligne->Ordre = ordre;
    ligne->LigneCsv = lineNum;
    step = 350; facture->Lignes().append(ligne);
}

void AmexReleveBuilder::PreReadLine(qint32 lineNum, QByteArrayView bytes, InvoiceGrouping& grouping) const
{
    // Every line after the header is a transaction of the invoice it numbers.
    if (lineNum == 1)
        return;
    QByteArrayView key;
    // An empty number is a key like any other here, as in ReadLine; only a line whose number
    // cannot be read is unknown.
    if (ChampLu(bytes, ColNumFacture, key))
        grouping.Keyed(key);
    else
        grouping.Unknown();
}

QHash<QString, qint16> AmexReleveBuilder::ReadColumnsHeaders(const CsvFields& lineContent)
{
    Step step(Routine("ReadColumnsHeaders"));
    return WithTrace(step, [&] {
        // ReadLine drops this map; what counts is that a bad header raises an error. "Date" and
        // "DATE" clash after case folding, and so do two empty headers.
        step = 20; QHash<QString, qint16> colonnes;
        for (qsizetype i = 0; i < lineContent.Count(); ++i) {
            step = 40;
            // Tested before the cast below, which could not hold a position above 32767.
            if (i > std::numeric_limits<qint16>::max())
                RaisePlatformError(PlatformError::Overflow);
            step = 50; const QString key = lineContent.At(i).toString().toCaseFolded();
            if (colonnes.contains(key))
                RaisePlatformError(PlatformError::DuplicateKey);
            colonnes.insert(key, static_cast<qint16>(i));
        }
        step = 70; return colonnes;
    });
}

FacturePtr AmexReleveBuilder::ReadFacture(const CsvFields& lineContent)
{
    Step step(Routine("ReadFacture"));
    return WithTrace(step, [&] {
        step = 20; const FacturePtr facture = factures_.Make();
        step = 30; facture->NumFacture = shared_.UniqueText(Champ(lineContent, ColNumFacture));
        step = 40; facture->TypeFact = TypeFactFacture;
        step = 50; facture->DateEmission = Date(lineContent, ColDateEmission);
        step = 60; facture->NumContrat = shared_.InvoiceText(Champ(lineContent, ColContratCFI).left(kLongueurContrat));
        step = 70; facture->NumMarche = shared_.InvoiceText(Champ(lineContent, ColNumMarche));
        step = 80; facture->NumEngagement = shared_.InvoiceText(Champ(lineContent, ColNumEngagement));
        step = 90; facture->Debiteur = myCollectivite;
        // At most three parties: the CFI, the supplier and the card holder.
        facture->Tiers().reserve(3);
        // "ABCDEF789" gives CFI number "789"; a field of six characters or fewer gives an empty
        // number, and so no CFI.
        step = 100; const QString numCFI = shared_.Text(Champ(lineContent, ColContratCFI).mid(kLongueurContrat));
        if (const TiersPtr cfi = ResolveCFI(step, numCFI)) {
            step = 370; facture->Tiers().append(cfi);
        }

        const bool avecAdresse = lineContent.Count() > kChampsSansAdresse;
        // The fields the supplier takes from the line; a line too short for them fails in the copy.
        QStringView lus[4];
        // Has to mirror what the copy below takes: "0" alone when it takes nothing, or "1" with
        // SIRET and address. With 41 to 43 fields the list stays empty, since ColAdr2 needs 44. A
        // field added to the copy belongs here too.
        qsizetype nombreLus = 0;
        if (!avecAdresse) {
            lus[nombreLus++] = u"0";
        } else if (lineContent.Count() > ColAdr2) {
            for (const QStringView champ : {QStringView(u"1"), Champ(lineContent, ColSiret).left(kLongueurSiret),
                                            Champ(lineContent, ColAdr1), Champ(lineContent, ColAdr2)})
                lus[nombreLus++] = champ;
        }
        const TiersPtr f = ResolveFournisseur(step, {390, 400, 450, 510, 550, 650}, Champ(lineContent, ColFournisseur),
                                              std::span(lus, nombreLus), [&](Tiers& t, bool isNew) {
                                                  if (!avecAdresse)
                                                      return;
                                                  t.Siret =
                                                      shared_.Text(Champ(lineContent, ColSiret).left(kLongueurSiret));
                                                  t.Adresse().Adr1 = shared_.Text(Champ(lineContent, ColAdr1));
                                                  t.Adresse().Adr2 = shared_.Text(Champ(lineContent, ColAdr2));
                                                  // The line has only two address parts; a third one
                                                  // left from a known supplier would mix the old
                                                  // address with the new.
                                                  if (!isNew)
                                                      t.Adresse().Adr3.clear();
                                              });
        step = 780;
        if (f)
            facture->Tiers().append(f);

        step = 790; const ReferencePiecePtr reference = ReferenceCommande(Champ(lineContent, ColNumeroPiece));
        step = 810; facture->References().append(reference);

        step = 830; const QStringView idPorteur = Champ(lineContent, ColIdPorteur);
        // First name, slash, last name; further pieces are dropped.
        step = 840; const QStringView nomPorteur = Champ(lineContent, ColNomPorteur);
        // "A/B/C" passes "B" as the name and "A" as the first name. With no second slash, indexOf
        // gives -1 and left(-1) keeps the whole rest.
        const qsizetype slash = nomPorteur.indexOf(QLatin1Char('/'));
        step = 850; TiersPtr porteur;
        if (slash >= 0) {
            const QStringView apres = nomPorteur.sliced(slash + 1);
            porteur = TiersDeLigne(TypTiersLigne, idPorteur, apres.left(apres.indexOf(QLatin1Char('/'))),
                                   nomPorteur.left(slash));
        } else {
            step = 890; porteur = TiersDeLigne(TypTiersLigne, idPorteur, nomPorteur);
        }
        step = 910; facture->Tiers().append(porteur);

        step = 920; const TotalFacturePtr total = totaux_.Make();
        facture->TotalAPayer = total;
        step = 930; const bool avoir = EstAvoir(lineContent);
        facture->Avoir = avoir;
        total->MontantHT = Signed(Number(lineContent, ColTotalHT), avoir);
        total->MontantTVA = Signed(Number(lineContent, ColTotalTVA), avoir);
        total->MontantTTC = Signed(Number(lineContent, ColTotalTTC), avoir);
        step = 1030; return facture;
    });
}

TiersPtr AmexReleveBuilder::ResolveCFI(Step& step, const QString& numCFI)
{
    step = 110;
    // No number, or the collectivity's own name in its place, means that the invoice gets no CFI
    // party.
    if (numCFI.isEmpty() || (myCollectivite && numCFI == myCollectivite->Nom))
        return nullptr;
    // A stored CFI is the same party on every invoice of the file.
    step = 120;
    if (const TiersPtr known = cfisLus_.value(numCFI))
        return known;
    const std::shared_ptr<const Tiers> stored = references_.GetCFIParNum(numCFI);
    // Copied because the stored party is const and may be shared, while IdTiers is set on this one
    // below.
    TiersPtr cfi = stored ? std::make_shared<Tiers>(*stored) : nullptr;
    if (!cfi) {
        step = 130; cfi = std::make_shared<Tiers>();
        cfi->typTiers = TypTiersCFI;
        cfi->Siret = numCFI;
        cfi->Nom = QStringLiteral("CFI n° ") + numCFI;
        step = 200; LogError(QStringLiteral("CFI n°") + numCFI + QStringLiteral(" manquant."));
        step = 210;
        // The check asks the connection itself, not references_, whether the CFI is there.
        AjouteAuReferentiel(*cfi, QStringLiteral("=> Le CFI a été ajouté au référentiel%1."),
                            [&] { return Connection::Shared().GetCFIParNum(numCFI) != nullptr; });
        step = 220;
    }
    step = 240; QStringList infos;
    // A complete CFI is identified by its SIRET. An incomplete one is reported and keeps its
    // IdTiers, but is still returned and put on the invoice.
    if (cfi->ControleInformationsRequises(infos)) {
        step = 250; cfi->IdTiers = cfi->Siret;
    } else {
        step = 270;
        SignaleUneFois(myCFIsSignales, cfi->Siret,
                       MessageIncomplet(QStringLiteral("le CFI n°") + numCFI, QStringLiteral("le concernant"), infos),
                       *cfi);
    }
    // Kept only when it came from the store; one made here is looked up again for the next
    // invoice. Invoices with the same stored CFI share one object, so a change through one shows
    // on the others, and the check above is not repeated.
    if (stored)
        cfisLus_.insert(numCFI, cfi);
    return cfi;
}

LigneFacturePtr AmexReleveBuilder::ReadLigneFacture(const CsvFields& lineContent)
{
    Step step(Routine("ReadLigneFacture"));
    return WithTrace(step, [&] {
        step = 20; const LigneFacturePtr ligne = lignes_.Make();
        step = 30; ligne->Dates() = shared_.Dates(Champ(lineContent, ColDateTransaction), LibDates::CDate);
        step = 40; ligne->Imputation = shared_.InvoiceText(Champ(lineContent, ColImputation));
        step = 50; ligne->CodeProduit = shared_.InvoiceText(Champ(lineContent, ColCodeProduit));
        step = 60; ligne->Libelle = shared_.InvoiceText(Champ(lineContent, ColLibelle));
        step = 70; ligne->Unite = shared_.InvoiceText(Champ(lineContent, ColUnite));
        // Unit price and VAT rate are taken as given; only the quantity and the amounts follow the
        // credit mark.
        step = 80; ligne->MtUnitHT = Number(lineContent, ColMtUnitHT);
        step = 90; ligne->TauxTVA = Number(lineContent, ColTauxTVA);
        step = 100; const bool avoir = EstAvoir(lineContent);
        ligne->Quantite = Signed(Number(lineContent, ColQuantite), avoir);
        ligne->MontantHT = Signed(Number(lineContent, ColMontantHT), avoir);
        ligne->MontantTVA = Signed(Number(lineContent, ColMontantTVA), avoir);
        ligne->MontantTTC = Signed(Number(lineContent, ColMontantTTC), avoir);
        step = 220; return ligne;
    });
}

} // namespace pivaro
