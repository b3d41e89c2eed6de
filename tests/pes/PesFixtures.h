/*
 * Builds the model objects that the tests turn into XML, from a party with just a name up to a
 * full statement. Each function allocates new objects and returns a shared pointer, so a test can
 * alter its result without touching another's. FullReleve is the root: it joins an issuer, a
 * debtor, a full invoice and a bare one, and the full invoice brings its own supplier and lines.
 * Many values are picked to trigger cutting, escaping or rounding, so changing one can change the
 * expected document or remove a case.
 */
#pragma once
#include "model/Releve.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <memory>

// Statements for the producer's tests; expected/full.xml is their document,
// written by hand.
namespace pivaro::testing {

// Midnight in local time, which is what this QDateTime constructor assumes when no time zone is
// given.
inline QDateTime Day(int year, int month, int day) { return QDateTime(QDate(year, month, day), QTime(0, 0)); }

inline TiersPtr Emetteur()
{
    auto t = std::make_shared<Tiers>();
    t->typTiers = TypTiersEmetteur;
    t->IdTiers = QStringLiteral("AMEX-01");
    t->Nom = QStringLiteral("AMERICAN EXPRESS");
    t->Adresse().Adr1 = QStringLiteral("4 rue Louis Blériot");
    t->Adresse().CP = QStringLiteral("92561");
    t->Adresse().Ville = QStringLiteral("RUEIL-MALMAISON");
    auto compte = std::make_shared<CompteBancaire>();
    // The account codes from here to IdCompte fill their limits of 4, 11, 5, 5 and 11 characters
    // exactly, so they must come out uncut.
    compte->IdPays = QStringLiteral("FR76");
    compte->IdBanque = QStringLiteral("BNPAFRPPXXX");
    compte->CodeEtablissement = QStringLiteral("30004");
    compte->CodeGuichet = QStringLiteral("00001");
    compte->IdCompte = QStringLiteral("00012345678");
    compte->CleRib = 7;
    compte->LibelleBanque = QStringLiteral("BNP PARIBAS");
    compte->Titulaire = QStringLiteral("AMEX FRANCE");
    compte->DateBanque = Day(2020, 1, 15);
    t->CptBancaire = compte;
    t->NumTva = QStringLiteral("FR12345678901");
    t->Service = QStringLiteral("Cartes");
    return t;
}

// Every identity field set, several of them beyond their length.
inline TiersPtr Debiteur()
{
    auto t = std::make_shared<Tiers>();
    t->typTiers = TypTiersCollectivite;
    t->IdTiers = QStringLiteral("21000001200019");
    t->DteMalade = Day(2001, 2, 3);
    t->NatIdTiers = QStringLiteral("01");
    t->DteIdTiers = Day(2002, 3, 4);
    // 35 characters against a limit of 30: the kept text ends in Z0123.
    t->RefTiers = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678");
    t->CatTiers = QStringLiteral("02");
    t->NatJur = QStringLiteral("03");
    // Cut to 10 characters, which leaves "Monsieur l".
    t->Civilite = QStringLiteral("Monsieur le Maire");
    // 46 characters against a limit of 40, with an apostrophe and an ampersand before the cut.
    // Escaping must not use up any of the 40.
    t->Nom = QStringLiteral("Commune d'Exemple & Associés - Mairie Centrale");
    t->ComplNom = QStringLiteral("Services techniques");
    // The limit of 38 falls right after the hyphen that follows Josephine.
    t->Prenom = QStringLiteral("Marie-Christine-Alexandrine-Josephine-Anne");
    Adresse& a = t->Adresse();
    a.TypeAdresse = 1;
    a.Adr1 = QStringLiteral("Place de la Mairie");
    a.Adr2 = QStringLiteral("BP 12");
    a.Adr3 = QStringLiteral("Cedex");
    // One digit too many for the limit of 5, so 21000 is kept.
    a.CP = QStringLiteral("210000");
    a.Ville = QStringLiteral("DIJON");
    a.CodeRes = true;
    a.CodePays = 109;
    a.DteAdr = Day(2023, 6, 1);
    t->NumTva = QStringLiteral("FR00210000012");
    t->Service = QStringLiteral("Finances");
    return t;
}

// A bank account whose mandatory fields are all empty.
inline TiersPtr Fournisseur()
{
    auto t = std::make_shared<Tiers>();
    t->typTiers = TypTiersFournisseur;
    // The angle brackets have to be escaped in the attribute value.
    t->Nom = QStringLiteral("Papeterie <Centrale>");
    t->Adresse().Adr1 = QStringLiteral("1 rue du Commerce");
    t->Adresse().CP = QStringLiteral("75001");
    t->Adresse().Ville = QStringLiteral("PARIS");
    t->CptBancaire = std::make_shared<CompteBancaire>();
    return t;
}

// A new party carries default codes in CatTiers and NatJur. They are cleared so that the name is
// the one identity value left to write.
inline TiersPtr NameOnly(const QString& nom)
{
    auto t = std::make_shared<Tiers>();
    t->CatTiers.clear();
    t->NatJur.clear();
    t->Nom = nom;
    return t;
}

inline FacturePtr FullFacture(const TiersPtr& debiteur)
{
    auto f = std::make_shared<Facture>();
    f->TypeFact = 0;
    f->DateEmission = Day(2024, 3, 2);
    f->DateReglement = Day(2024, 3, 15);
    f->NumFacture = QStringLiteral("F-0001");
    f->NumContrat = QStringLiteral("C-12");
    f->NumMarche = QStringLiteral("M-2024-07");
    f->NumEngagement = QStringLiteral("E-99");

    auto commande = std::make_shared<ReferencePiece>();
    commande->TypePiece = 1;
    commande->NumeroPiece = QStringLiteral("BC-001");
    commande->NumLigne = 2;
    f->References().append(commande);
    // A reference with nothing set between two filled ones: it still yields its pair of tags.
    f->References().append(std::make_shared<ReferencePiece>());
    auto unknownType = std::make_shared<ReferencePiece>();
    unknownType->TypePiece = 9;
    unknownType->NumLigne = 0;
    f->References().append(unknownType);

    // The caller passes the debtor in, so the statement and the invoice can refer to the same
    // object.
    f->Debiteur = debiteur;
    f->Tiers().append(Fournisseur());
    // 200 characters against a limit of 160, so sixteen of the twenty repeats remain.
    f->Objet = QString(QStringLiteral("0123456789")).repeated(20);

    auto quantity = std::make_shared<LigneFacture>();
    quantity->Dates() << Day(2024, 3, 1) << Day(2024, 3, 2);
    quantity->CodeProduit = QStringLiteral("PAP-A4");
    quantity->CodeNature = QStringLiteral("6064");
    quantity->CodeFonction = QStringLiteral("020");
    quantity->Imputation = QStringLiteral("6064-020");
    quantity->Libelle = QStringLiteral("Ramettes \"A4\" 80 g");
    quantity->MtBase = 99;
    quantity->Unite = QStringLiteral("ramette");
    quantity->Quantite = 2;
    quantity->MtUnitHT = 10.5;
    quantity->taux = 0.125;
    // 1.005 has no exact double and is stored slightly below. Rounding the stored value to two
    // decimals gives 1.00, rounding the decimal digits gives 1.01. MtBase of 2.675 in the next
    // line has the same property.
    quantity->MtRemise = 1.005;
    quantity->TauxRemise = 0.0005;
    quantity->MontantHT = 21;
    quantity->TauxTVA = 20;
    quantity->MontantTVA = 4.2;
    quantity->MontantTTC = 25.2;
    quantity->Tiers().append(NameOnly(QStringLiteral("Livreur")));
    quantity->Ordre = 1;
    quantity->OrdreEdition = 3;
    // The second comment has 104 characters and is cut at 100, after "préalab". The count is taken
    // before its brackets and ampersand are escaped.
    quantity->Commentaires() << QStringLiteral("Sans objet")
                             << QStringLiteral("Livraison en moins de 48 heures < impératif > ; merci de prévenir "
                                               "le service & le magasin au préalable !");
    f->Lignes().append(quantity);

    auto period = std::make_shared<LigneFacture>();
    period->Periode = true;
    period->DateDebut = Day(2024, 3, 1);
    period->Dates() << Day(2024, 3, 9); // not written for a period
    // XML 1.0 forbids U+0001 even as a character reference, so escaping cannot save it, whereas a
    // tab is allowed.
    period->Libelle = QStringLiteral("Abonnement\tmensuel") + QChar(0x01);
    period->TypeLigne = 1;
    period->MtBase = 2.675;
    period->Unite = QStringLiteral("mois");
    period->Quantite = 3;
    period->MtUnitHT = 4;
    period->MontantHT = 12;
    period->TauxTVA = 19.6;
    period->MontantTVA = 2.352;
    period->MontantTTC = 14.352;
    period->Ordre = 2;
    f->Lignes().append(period);

    auto small = std::make_shared<LigneFacture>();
    small->CodeProduit = QStringLiteral("DIV");
    small->Libelle = QStringLiteral("Divers");
    small->Quantite = 1.5;
    small->MtUnitHT = 0.12346;
    // Rounds to zero at two decimals, where a plain format can leave a stray minus sign, as in
    // -0.00.
    small->MontantHT = -0.001;
    small->TauxTVA = 5.5;
    small->MontantTTC = 1234.567;
    f->Lignes().append(small);

    f->MtRemise = 12.5;
    f->TauxRemise = 0.05;
    auto tva196 = std::make_shared<DetailTva>();
    tva196->TauxTVA = 19.6;
    tva196->MtBaseHT = 12;
    tva196->MtTVA = 2.352;
    auto tva20 = std::make_shared<DetailTva>();
    tva20->TauxTVA = 20;
    tva20->MtBaseHT = 21;
    tva20->MtTVA = 4.2;
    f->DetailsTVA() << tva196 << tva20;

    // The totals match the two VAT details: 12 + 21 = 33 before tax, 2.352 + 4.2 = 6.552 of tax,
    // 39.552 together. The amounts of the small line are not included.
    auto total = std::make_shared<TotalFacture>();
    total->MontantHT = 33;
    total->MontantTVA = 6.552;
    total->MontantTTC = 39.552;
    f->TotalAPayer = total;
    f->ModalitesReglement = QStringLiteral("Réglé par carte achat");
    f->TexteGenerateur = QStringLiteral("Texte & conditions");
    f->ConditionsGen = QStringLiteral("Voir 'CGV'");
    return f;
}

// An invoice with nothing set but its totals.
inline FacturePtr BareFacture()
{
    auto f = std::make_shared<Facture>();
    // The invoice builder raises error 91 when the totals are null, so even the barest invoice
    // needs this object.
    f->TotalAPayer = std::make_shared<TotalFacture>();
    return f;
}

// Every element, condition and format of the document at least once.
inline RelevePtr FullReleve()
{
    auto r = std::make_shared<Releve>();
    // 25 digits followed by five letters: the limit of 25 drops exactly the letters.
    r->Numero = QStringLiteral("0123456789012345678901234ABCDE");
    r->Annee = 2024;
    r->NumSequence = 3;
    r->TypeFact = 5;
    r->DateReleve = Day(2024, 3, 31);
    r->Emeteur = Emetteur();
    // One debtor object serves both the statement's list of parties and the full invoice.
    const TiersPtr debiteur = Debiteur();
    r->Tiers().append(debiteur);
    r->Devise = QStringLiteral("EUR");
    const FacturePtr full = FullFacture(debiteur);
    // Keyed by its invoice number. The bare invoice has no number to serve as a key, so it is
    // added without one.
    r->Factures().Add(full, full->NumFacture);
    r->Factures().AddWithoutKey(BareFacture());
    return r;
}

} // namespace pivaro::testing
