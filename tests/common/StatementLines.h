#pragma once
// One sample line of each issuer's layout, and the columns the tests change by name.
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>

namespace pivaro::testing {

// A statement line of `count` empty fields, set column by column.
class Line
{
public:
    explicit Line(int count);
    Line& Set(int column, const QString& value);
    Line& Set(int column, const char* value);
    // Sets each column of a table of {column, value}.
    Line& Set(std::initializer_list<std::pair<int, const char*>> fields);
    QString Text() const;

private:
    QStringList fields_;
};

namespace AmexColumn {
constexpr int Count = 44;
constexpr int SequenceId = 0;
constexpr int DateReleve = 1;
constexpr int Numero = 2;
constexpr int NumMarche = 4;
constexpr int NumEngagement = 5;
constexpr int ContratCFI = 10; // the contract, then the CFI number
constexpr int Fournisseur = 11;
constexpr int IdPorteur = 12;
constexpr int NomPorteur = 13; // first name/last name
constexpr int NumeroPiece = 14;
constexpr int DateTransaction = 15;
constexpr int NumFacture = 16;
constexpr int Avoir = 17;
constexpr int Devise = 19;
constexpr int DateEmission = 20;
constexpr int TotalHT = 21;
constexpr int TotalTVA = 22;
constexpr int TotalTTC = 23;
constexpr int CodeProduit = 25;
constexpr int Quantite = 26;
constexpr int Unite = 27;
constexpr int MtUnitHT = 29;
constexpr int TauxTVA = 30;
constexpr int MontantHT = 32;
constexpr int MontantTVA = 33;
constexpr int MontantTTC = 34;
constexpr int Libelle = 35;
constexpr int Imputation = 38;
constexpr int Siret = 41;
constexpr int Adr1 = 42;
constexpr int Adr2 = 43;
} // namespace AmexColumn

namespace BnpColumn {
constexpr int Count = 123;
constexpr int Numero = 0;
constexpr int DateReleve = 1;
constexpr int Collectivite = 3;
constexpr int IdTiers25 = 15;
constexpr int NomTiers25 = 16;
constexpr int NumContrat = 28;
constexpr int TypeEnregistrement = 29;
constexpr int IndicateurLigne = 30;
constexpr int Avoir = 32;
constexpr int NomPorteur = 34;
constexpr int IdPorteur = 37;
constexpr int Fournisseur = 41;
constexpr int Ville = 42;
constexpr int Pays = 43;
constexpr int DateEmission = 46;
constexpr int DiviseurRemise = 47;
constexpr int DeviseTransaction = 48;
constexpr int TotalTTC = 49;
constexpr int DeviseReleve = 50;
constexpr int NumMarche = 53;
constexpr int NumEngagement = 54;
constexpr int TotalTVA = 59;
constexpr int NumFacture = 61;
constexpr int NumeroPiece = 62;
constexpr int Siret = 63;
constexpr int Remise = 69;
constexpr int TauxRemise = 70;
constexpr int Libelle = 93;
constexpr int CodeProduit = 94;
constexpr int Quantite = 95;
constexpr int MtUnitHT = 96;
constexpr int TauxTVA = 97;
constexpr int DiviseurRemiseLigne = 98;
constexpr int MontantHT = 101;
constexpr int MontantTVA = 102;
constexpr int MontantTTC = 103;
constexpr int RemiseLigne = 105;
constexpr int TauxRemiseLigne = 106;
} // namespace BnpColumn

// The first line of each layout.
inline const QString kAmexHeader = QStringLiteral("SEQUENCE_ID;DATE;NUMERO");
inline const QString kBnpHeader = QStringLiteral("Numéro de fichier;Date");

// A transaction of invoice "F1", supplier "Papeterie Martin", two units at 50 + 19,6 % VAT;
// card holder Jean/Dupont, order CMD1, SIRET and address of the supplier in columns 41 to 43.
Line AmexLine();

// A record of invoice "K1" that adds a line, supplier "Papeterie Martin", public body
// "Ville de Test", two units at 50 + 20 % VAT, with discounts on the invoice and the line.
Line BnpLine();

} // namespace pivaro::testing
