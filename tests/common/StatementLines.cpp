/*
 * Builds semicolon-separated statement lines from a fixed number of fields addressed by column
 * number. The two sample functions start from an empty line of their layout's width and fill a
 * table of columns. A test then overrides single columns and calls Text to get the line. Columns
 * left out stay empty but keep their separators, so the later ones do not shift.
 */
#include "common/StatementLines.h"

namespace pivaro::testing {

// The fields must exist before any Set, which writes in place and never widens the line.
Line::Line(int count) { fields_.resize(count); }

Line& Line::Set(int column, const QString& value)
{
    // The column must lie between 0 and the count less one.
    fields_[column] = value;
    return *this;
}

Line& Line::Set(int column, const char* value) { return Set(column, QString::fromUtf8(value)); }

Line& Line::Set(std::initializer_list<std::pair<int, const char*>> fields)
{
    for (const auto& [column, value] : fields)
        Set(column, value);
    return *this;
}

// A line of three fields with "x" in column 1 gives ";x;". Values are not quoted, so a semicolon
// inside one would shift the columns after it.
QString Line::Text() const { return fields_.join(QLatin1Char(';')); }

Line AmexLine()
{
    using namespace AmexColumn;
    Line l(Count);
    // The amounts agree with each other: 2 units at 50 make 100, 19,6 % of that is 19,6, and the
    // total is 119,6. A test that changes one of them may have to change the others.
    l.Set({{DateReleve, "15/01/2024"},
           {Numero, "REL"},
           {NumMarche, "MARCHE"},
           {NumEngagement, "ENGAGE"},
           {ContratCFI, "CTR001"},
           {Fournisseur, "Papeterie Martin"},
           {IdPorteur, "P001"},
           {NomPorteur, "Jean/Dupont"},
           {NumeroPiece, "CMD1"},
           {DateTransaction, "10/01/2024"},
           {NumFacture, "F1"},
           {Devise, "EUR"},
           {DateEmission, "12/01/2024"},
           {TotalHT, "100"},
           {TotalTVA, "19,6"},
           {TotalTTC, "119,6"},
           {CodeProduit, "PRD"},
           {Quantite, "2"},
           {Unite, "U"},
           {MtUnitHT, "50"},
           {TauxTVA, "19,6"},
           {MontantHT, "100"},
           {MontantTVA, "19,6"},
           {MontantTTC, "119,6"},
           {Libelle, "Ramettes"},
           {Imputation, "6064"},
           {Siret, "44444444444444XYZ"},
           {Adr1, "1 rue A"},
           {Adr2, "Bat B"}});
    return l;
}

Line BnpLine()
{
    using namespace BnpColumn;
    Line l(Count);
    // Dates are written year first here, unlike the other layout. The discounts of the invoice (2
    // at 1,5) and of the line (1 at 0,5) differ, so mixing them up shows.
    l.Set({{Numero, "FIC01"},
           {DateReleve, "20240131"},
           {Collectivite, "Ville de Test"},
           {IdTiers25, "ID25"},
           {NomTiers25, "Service achats"},
           {NumContrat, "CONTRAT"},
           {IndicateurLigne, "1"},
           {NomPorteur, "Porteur"},
           {IdPorteur, "P37"},
           {Fournisseur, "Papeterie Martin"},
           {DateEmission, "20240115"},
           {DiviseurRemise, "1"},
           {DeviseTransaction, "EUR"},
           {TotalTTC, "120"},
           {DeviseReleve, "EUR"},
           {NumMarche, "MARCHE"},
           {NumEngagement, "ENGAGE"},
           {TotalTVA, "20"},
           {NumFacture, "K1"},
           {NumeroPiece, "CMD"},
           {Remise, "2"},
           {TauxRemise, "1,5"},
           {Libelle, "Ramettes"},
           {CodeProduit, "PRD"},
           {Quantite, "2"},
           {MtUnitHT, "50"},
           {TauxTVA, "20"},
           {DiviseurRemiseLigne, "1"},
           {MontantHT, "100"},
           {MontantTVA, "20"},
           {MontantTTC, "120"},
           {RemiseLigne, "1"},
           {TauxRemiseLigne, "0,5"}});
    return l;
}

} // namespace pivaro::testing
