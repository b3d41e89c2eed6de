#include "builders/BnpReleveBuilder.h"

#include "base/LibDates.h"
#include "store/Connection.h"

#include <algorithm>

namespace pivaro {

namespace {

// Columns of the layout.
enum Col : qsizetype {
    ColNumero = 0,
    ColDateReleve = 1,
    ColCollectivite = 3,
    ColIdTiers25 = 15,
    ColNomTiers25 = 16,
    ColNumContrat = 28,
    ColTypeEnregistrement = 29,
    ColIndicateurLigne = 30,
    ColAvoir = 32,
    ColNomPorteur = 34,
    ColIdPorteur = 37,
    ColFournisseur = 41,
    ColVille = 42,
    ColPays = 43,
    ColDateEmission = 46,
    ColDiviseurRemise = 47,
    ColDeviseTransaction = 48,
    ColTotalTTC = 49,
    ColDeviseReleve = 50,
    ColNumMarche = 53,
    ColNumEngagement = 54,
    ColTotalTVA = 59,
    ColNumFacture = 61,
    ColNumeroPiece = 62,
    ColSiret = 63,
    ColRemise = 69,
    ColTauxRemise = 70,
    ColLibelle = 93,
    ColCodeProduit = 94,
    ColQuantite = 95,
    ColMtUnitHT = 96,
    ColTauxTVA = 97,
    ColDiviseurRemiseLigne = 98,
    ColMontantHT = 101,
    ColMontantTVA = 102,
    ColMontantTTC = 103,
    ColRemiseLigne = 105,
    ColTauxRemiseLigne = 106,
};

static_assert(ColTypeEnregistrement < ColNumFacture, "the pre-read seeks the number on from the type");

// Record types that carry no transaction; `type` is a field's text or, read ahead, its bytes.
template <class View> bool EstIgnore(View type)
{
    // The match is exact, case included: "af" would be read as a transaction.
    return type == QLatin1String("AF") || type == QLatin1String("CC") || type == QLatin1String("AB");
}

} // namespace

BnpReleveBuilder::BnpReleveBuilder() : ReleveBuilder(QStringLiteral("BnpReleveBuilder"), QStringLiteral("BNP")) {}

ReleveBuilder::TotauxLus BnpReleveBuilder::TotauxDuReleve(const Facture& facture) const
{
    const TotalFacture& total = *facture.TotalAPayer;
    // For a credit the VAT's sign is turned, so the net amount is worked out again from it rather
    // than taken from MontantHT. TotalAPayer must be set, as ReadFacture does.
    const double tva = facture.Avoir ? -total.MontantTVA : total.MontantTVA;
    return {total.MontantTTC - tva, tva, total.MontantTTC};
}

qsizetype BnpReleveBuilder::ChampsRequis(qint32 lineNum, const CsvFields& lineContent) const
{
    if (lineNum == 1)
        return 0;
    // Line 2 gives the statement's currency; a record of no transaction only its type.
    const qsizetype statement = lineNum == 2 ? ColDeviseReleve + 1 : 0;
    if (lineContent.Count() > ColTypeEnregistrement && EstIgnore(lineContent.At(ColTypeEnregistrement)))
        return std::max<qsizetype>(statement, ColTypeEnregistrement + 1);
    // An invoice's record without a line gives the invoice; one with a line, or too short to tell, the line too.
    if (lineContent.Count() > ColIndicateurLigne) {
        const QStringView indicateur = lineContent.At(ColIndicateurLigne);
        if (indicateur.isEmpty() || indicateur == QLatin1String("0"))
            return ColTauxRemise + 1;
    }
    return ColTauxRemiseLigne + 1;
}

bool BnpReleveBuilder::EstAvoir(const CsvFields& lineContent)
{
    return Champ(lineContent, ColAvoir) == QLatin1String("CR");
}

bool BnpReleveBuilder::MemesDevises(const CsvFields& lineContent)
{
    // Compared as text, so two empty currencies count as the same and the discounts are then taken
    // as given.
    return Champ(lineContent, ColDeviseTransaction) == Champ(lineContent, ColDeviseReleve);
}

qint16 BnpReleveBuilder::CodePays(QStringView alpha3)
{
    // An empty code gives -1 without a search in the reference data.
    return alpha3.isEmpty() ? qint16(-1) : references_.GetCodeInsee3FromAlpha3(alpha3.toString());
}

void BnpReleveBuilder::ReadLine(Step& step, qint32 lineNum, const CsvFields& lineContent)
{
    step = 20;
    if (lineNum == 1)
        return;
    step = 40;
    if (lineNum == 2) {
        step = 50;
        // A collectivity already set is kept as an object and only takes the file's name for it;
        // otherwise one is added.
        if (myCollectivite) {
            step = 110; myCollectivite->Nom = Champ(lineContent, ColCollectivite).toString();
        } else {
            AjouteCollectiviteManquante(step, 50, Champ(lineContent, ColCollectivite));
        }
        step = 150; myReleve->Numero = Champ(lineContent, ColNumero).toString();
        step = 160; SetDateReleve(step, 180, LibDates::FromYyyymmdd(Champ(lineContent, ColDateReleve)));
        step = 200; myReleve->Devise = Champ(lineContent, ColDeviseReleve).toString();
    }
    step = 230;
    if (EstIgnore(Champ(lineContent, ColTypeEnregistrement)))
        return;
    step = 250; const QStringView key = Champ(lineContent, ColNumFacture);
    FacturePtr facture;
    step = 290;
    // An empty number is not looked up, so two records without one make two invoices instead of
    // sharing the first.
    if (!key.isEmpty())
        facture = myReleve->Factures().Find(key);
    step = 340;
    if (!facture) {
        facture = ReadFacture(lineContent);
        facture->LigneCsv = lineNum;
        NouvelleFacture();
        step = 360;
        // A record without number makes an invoice that no later record finds.
        if (key.isEmpty())
            myReleve->Factures().AddWithoutKey(facture);
        else
            myReleve->Factures().Add(facture, facture->NumFacture);
        // The count restarts with each new invoice, before NextNumLigne is asked for the first
        // detail line.
        step = 410; numLigne = 0;
    }
    // Tested only after the invoice was found or made: a record with an empty or "0" indicator
    // still creates its invoice, just without a detail line.
    step = 440; const QStringView indicateur = Champ(lineContent, ColIndicateurLigne);
    if (indicateur.isEmpty() || indicateur == QLatin1String("0"))
        return;
    step = 450; const qint16 ordre = NextNumLigne(*facture);
    step = 460; const LigneFacturePtr ligne = ReadLigneFacture(lineContent);
    step = 470; ligne->Ordre = ordre;
    ligne->LigneCsv = lineNum;
    step = 480; facture->Lignes().append(ligne);
}

void BnpReleveBuilder::PreReadLine(qint32 lineNum, QByteArrayView bytes, InvoiceGrouping& grouping) const
{
    if (lineNum == 1)
        return;
    // Once read, `type` points into `bytes`, so the difference of the two pointers is where it
    // starts. Seen from there the type is field 0 and the number field 61 - 29 = 32, which saves
    // going over the first 29 fields again.
    QByteArrayView type;
    QByteArrayView key;
    if (!ChampLu(bytes, ColTypeEnregistrement, type)) {
        grouping.Unknown();
    } else if (EstIgnore(QLatin1StringView(type.data(), type.size()))) {
        // Skipped records belong to no invoice.
    } else if (!ChampLu(bytes.sliced(type.data() - bytes.data()), ColNumFacture - ColTypeEnregistrement, key)) {
        // The number was sought on from the type, which comes before it.
        grouping.Unknown();
    } else if (key.isEmpty()) {
        // Kept apart from an empty key, because ReadLine makes a separate invoice of each such
        // record.
        grouping.Keyless();
    } else {
        grouping.Keyed(key);
    }
}

FacturePtr BnpReleveBuilder::ReadFacture(const CsvFields& lineContent)
{
    Step step(Routine("ReadFacture"));
    return WithTrace(step, [&] {
        step = 20; const FacturePtr facture = factures_.Make();
        step = 30; facture->NumFacture = shared_.UniqueText(Champ(lineContent, ColNumFacture));
        step = 40; facture->TypeFact = TypeFactFacture;
        step = 50; const QStringView dateEmission = Champ(lineContent, ColDateEmission);
        // Empty and "0" both mean no date; the invoice's date is then left unset here instead of
        // being parsed.
        if (!dateEmission.isEmpty() && dateEmission != QLatin1String("0")) {
            step = 60; facture->DateEmission = LibDates::FromYyyymmdd(dateEmission);
        }
        step = 90; facture->NumContrat = shared_.InvoiceText(Champ(lineContent, ColNumContrat));
        step = 100; facture->NumMarche = shared_.InvoiceText(Champ(lineContent, ColNumMarche));
        step = 110; facture->NumEngagement = shared_.InvoiceText(Champ(lineContent, ColNumEngagement));
        step = 120; facture->Debiteur = myCollectivite;
        // At most three parties: the supplier and the two named on the line.
        facture->Tiers().reserve(3);

        // The fields the supplier takes from the line; a line too short for them fails in the copy.
        QStringView lus[3];
        qsizetype nombreLus = 0;
        // SIRET is the last of the three columns, so this one test covers them all. The list must
        // name the same fields as the copy below.
        if (lineContent.Count() > ColSiret) {
            for (const qsizetype column : {ColVille, ColPays, ColSiret})
                lus[nombreLus++] = Champ(lineContent, column);
        }
        const TiersPtr f = ResolveFournisseur(step, {130, 140, 160, 230, 270, 340}, Champ(lineContent, ColFournisseur),
                                              std::span(lus, nombreLus), [&](Tiers& t, bool isNew) {
                                                  const QStringView ville = Champ(lineContent, ColVille);
                                                  const QStringView pays = Champ(lineContent, ColPays);
                                                  const QStringView siret = Champ(lineContent, ColSiret);
                                                  // A stored supplier keeps what the line leaves empty.
                                                  if (isNew || !ville.isEmpty())
                                                      t.Adresse().Ville = shared_.Text(ville);
                                                  if (isNew || !pays.isEmpty())
                                                      t.Adresse().CodePays = CodePays(pays);
                                                  if (isNew || !siret.isEmpty())
                                                      t.Siret = shared_.Text(siret);
                                              });
        step = 470;
        if (f)
            facture->Tiers().append(f);

        step = 480; const QStringView numeroPiece = Champ(lineContent, ColNumeroPiece);
        // Without a number the invoice gets no order reference, not an empty one.
        if (!numeroPiece.isEmpty()) {
            step = 490; const ReferencePiecePtr reference = ReferenceCommande(numeroPiece);
            step = 510; facture->References().append(reference);
        }

        step = 530;
        // This party and the next are added whatever their fields hold; only the supplier can be
        // missing.
        const TiersPtr porteur =
            TiersDeLigne(TypTiersLigne, Champ(lineContent, ColIdPorteur), Champ(lineContent, ColNomPorteur));
        step = 560; facture->Tiers().append(porteur);

        step = 570;
        const TiersPtr tiers25 =
            TiersDeLigne(TypTiersBnp, Champ(lineContent, ColIdTiers25), Champ(lineContent, ColNomTiers25));
        step = 600; facture->Tiers().append(tiers25);

        step = 610; const TotalFacturePtr total = totaux_.Make();
        facture->TotalAPayer = total;
        // Set before the VAT, which takes its sign from it. The total with VAT is used as given.
        step = 620; facture->Avoir = EstAvoir(lineContent);
        total->MontantTVA = Signed(Number(lineContent, ColTotalTVA), facture->Avoir);
        step = 670; total->MontantTTC = Number(lineContent, ColTotalTTC);
        // Not read from the record but worked out, so both other amounts must be set first: 120
        // with 20 of VAT gives 100.
        step = 680; total->MontantHT = total->MontantTTC - total->MontantTVA;
        step = 690; facture->TauxRemise = Number(lineContent, ColTauxRemise);
        step = 700; const double remise = Number(lineContent, ColRemise);
        // In the same currency the field is the amount itself. Otherwise it is a share of the
        // total: with a total of 120, a discount of 5 and a divisor of 60, the amount is 120 * 5 /
        // 60 = 10.
        if (MemesDevises(lineContent)) {
            facture->MtRemise = remise;
        } else {
            step = 720;
            facture->MtRemise = Round2(Divide(total->MontantTTC * remise, Number(lineContent, ColDiviseurRemise)));
        }
        step = 760; return facture;
    });
}

LigneFacturePtr BnpReleveBuilder::ReadLigneFacture(const CsvFields& lineContent)
{
    Step step(Routine("ReadLigneFacture"));
    return WithTrace(step, [&] {
        step = 20; const LigneFacturePtr ligne = lignes_.Make();
        step = 30; ligne->CodeProduit = shared_.InvoiceText(Champ(lineContent, ColCodeProduit));
        step = 40; ligne->Libelle = shared_.InvoiceText(Champ(lineContent, ColLibelle));
        // Taken without regard to the credit mark, unlike the quantity, the VAT rate, the VAT and
        // the total with VAT below.
        step = 50; ligne->MontantHT = Number(lineContent, ColMontantHT);
        step = 60; const bool avoir = EstAvoir(lineContent);
        ligne->Quantite = Signed(Number(lineContent, ColQuantite), avoir);
        ligne->TauxTVA = Signed(Number(lineContent, ColTauxTVA), avoir);
        ligne->MontantTVA = Signed(Number(lineContent, ColMontantTVA), avoir);
        ligne->MontantTTC = Signed(Number(lineContent, ColMontantTTC), avoir);
        step = 170; ligne->TauxRemise = Number(lineContent, ColTauxRemiseLigne);
        step = 180; const double remise = Number(lineContent, ColRemiseLigne);
        step = 190;
        if (MemesDevises(lineContent)) {
            ligne->MtUnitHT = Number(lineContent, ColMtUnitHT);
            ligne->MtRemise = remise;
        } else {
            step = 230;
            // Net 90, discount 20 and divisor 180 give 90 * 20 / 180 = 10. The unit price is then
            // the one before discount: with a quantity of 4, (10 + 90) / 4 = 25. The order
            // matters, as the price uses the discount just found and the quantity set above;
            // ColMtUnitHT is not read in this case.
            ligne->MtRemise = Round2(Divide(ligne->MontantHT * remise, Number(lineContent, ColDiviseurRemiseLigne)));
            step = 240; ligne->MtUnitHT = Round2(Divide(ligne->MtRemise + ligne->MontantHT, ligne->Quantite));
        }
        step = 270; return ligne;
    });
}

} // namespace pivaro
