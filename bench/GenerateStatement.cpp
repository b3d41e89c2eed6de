// Writes a synthetic purchase-card statement (AMEX or BNP layout, Windows-1252,
// CR LF) and the reference data it converts with (SQL for the sqlite3 tool).
// Every party the statement names is in the reference data and complete, so
// the statement converts; the same arguments always give the same bytes.
//
//   pivaro-bench-gen --layout amex|bnp --lines N --suppliers S --csv FILE --sql FILE [--named M] [--seed K]
//                    [--lines-per-invoice L]
//
// N counts the records after the header line. The reference data holds S
// suppliers; the statement's invoices name M of them (300 unless told, as a
// month of a public body's purchases does), spread over the whole table.
// Each invoice has 1 to L lines (5 unless told; a month of small purchases has fewer).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Deterministic, the same on every machine.
class Random
{
public:
    // An xorshift state of zero would stay zero for good, so the added 1 matters: seed 0 starts
    // from state 1. The multiplier is odd, so two different seeds cannot start from the same
    // state.
    explicit Random(std::uint64_t seed) : state_(seed * 2654435761u + 1) {}
    std::uint64_t Next()
    {
        // Each shift works on the result of the one before, so the order and the three distances
        // are part of the sequence; changing either changes all generated data for a given seed.
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    // Gives 0 to n - 1, so a test such as Below(20) == 0 holds about one time in twenty. n must be
    // above zero, since the remainder by zero is undefined.
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
    // Takes exactly one draw and returns a reference into the list, which must therefore outlive
    // the use and must not be empty.
    template <class T> const T& Pick(const std::vector<T>& items)
    {
        return items[Below(static_cast<int>(items.size()))];
    }

private:
    std::uint64_t state_;
};

// UTF-8 text of this file to Windows-1252: only the Latin-1 letters used below.
std::string Cp1252(const std::string& utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // Lead byte C3 covers U+00C0 to U+00FF, whose second byte is the code less 0x40: é is C3
        // A9, and A9 + 40 gives E9. The index moves past the second byte here, so the loop does
        // not see it again.
        if (c == 0xC3 && i + 1 < utf8.size()) {
            out += static_cast<char>(static_cast<unsigned char>(utf8[++i]) + 0x40);
        } else if (c == 0xC2 && i + 1 < utf8.size()) {
            // After C2 the second byte already is the code wanted: « is C2 AB and becomes AB, ° is
            // C2 B0 and becomes B0.
            out += utf8[++i];
        } else {
            // ASCII passes as it is. Any other lead byte would pass too, byte by byte, so a text
            // with a character above U+00FF, such as the euro sign, needs a new case here first.
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Pads with zeros on the left and never cuts: 7 in width 3 is 007, 12345 in width 3 stays 12345.
// Values are expected not to be negative, as the zeros would land before the minus sign.
std::string Digits(long value, int width)
{
    const std::string text = std::to_string(value);
    const int missing = width - static_cast<int>(text.size());
    return missing > 0 ? std::string(static_cast<std::size_t>(missing), '0') + text : text;
}

// Cents as the statements write amounts: decimal comma, a blank between thousands.
std::string Amount(long cents)
{
    // The sign is set aside first because division drops it for small amounts, -50 / 100 being 0,
    // and because the remainder of a negative number is negative, which Digits cannot pad.
    const bool negative = cents < 0;
    if (negative)
        cents = -cents;
    const std::string digits = std::to_string(cents / 100);
    std::string units;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A blank goes in wherever the digits still to come are a multiple of three: 1234567 gets
        // one with 6 left and one with 3 left, giving 1 234 567. The test on i keeps 123 from
        // starting with a blank.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            units += ' ';
        units += digits[i];
    }
    // The cents are padded to two places, so 123405 is written 1 234,05 and not 1 234,5.
    return (negative ? "-" : "") + units + "," + Digits(cents % 100, 2);
}

// Rates in hundredths: 2000 is 20,00.
std::string Rate(int hundredths) { return std::to_string(hundredths / 100) + "," + Digits(hundredths % 100, 2); }

// Fields are neither quoted nor escaped, so no text put in one may hold a semicolon or a line
// break; it would shift the columns after it. Empty fields keep their separators, so positions
// hold.
std::string Join(const std::vector<std::string>& fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ';';
        line += fields[i];
    }
    return line;
}

// Doubling the quote is what lets "boulevard de l'Hôpital" stand inside an SQL literal, as
// 'boulevard de l''Hôpital'.
std::string SqlText(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c;
        if (c == '\'')
            quoted += '\'';
    }
    return quoted + "'";
}

// The names below have no capital outside ASCII, so lowering ASCII folds them.
std::string Lower(std::string text)
{
    // Bytes of accented letters lie outside A to Z and are left alone, so the UTF-8 stays valid:
    // "Pépinière Lefèvre" becomes "pépinière lefèvre".
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// One row of TIERS. WriteReference fills it by position, so a member added or moved here must be
// followed there. An empty member is written as an empty text, not as NULL.
struct Party
{
    std::string nom;
    std::string siret;
    std::string rcs;
    std::string adr1;
    std::string adr2;
    std::string cp;
    std::string ville;
};

const std::vector<std::string> kTrades = {"Fournitures",  "Librairie", "Mobilier",  "Quincaillerie", "Papeterie",
                                          "Imprimerie",   "Pépinière", "Garage",    "Droguerie",     "Boulangerie",
                                          "Informatique", "Traiteur",  "Menuiserie"};
const std::vector<std::string> kSurnames = {"Martin",  "Bernard", "Dubois", "Thomas", "Robert",  "Richard",
                                            "Petit",   "Durand",  "Leroy",  "Moreau", "Simon",   "Laurent",
                                            "Lefèvre", "Michel",  "Garçon", "Roux",   "Fontaine"};
const std::vector<std::string> kTowns = {"Rennes", "Vitré", "Laval", "Nantes", "Saint-Malo", "Fougères", "Redon"};
const std::vector<std::string> kStreets = {"rue des Tanneurs", "place du Marché",        "avenue de la Gare",
                                           "quai de la Fosse", "boulevard de l'Hôpital", "rue de Brest"};
const std::vector<std::string> kHolders = {"Claire/DURAND", "Marc/LEBRETON",  "Yann/LE GOFF",
                                           "Anne/MORVAN",   "Hélène/GUÉGUEN", "Loïc/TANGUY"};

struct Product
{
    std::string code;
    std::string libelle;
    std::string unite;
    // Money is kept as whole cents throughout, so that sums are exact; only Amount turns it into
    // text.
    long priceCents;
    int vat;                // hundredths
    std::string imputation; // the budget line the product is charged to
};

// Draws from the generator shared with the suppliers and the statement, so one draw more or less
// here changes everything generated afterwards.
std::vector<Product> Catalogue(Random& random)
{
    const std::vector<std::string> items = {"Ramette papier A4 80 g",   "Stylo bille bleu",    "Classeur à levier",
                                            "Cartouche d'encre noire",  "Manuels de lecture",  "Siège ergonomique",
                                            "Boîte de vis inox 6 x 40", "Câble réseau 3 m",    "Agrafes 24/6",
                                            "Repas « école » élève",    "Plants de géraniums", "Lampe LED 9 W"};
    const std::vector<std::string> units = {"U", "RAM", "BTE", "LOT", "KG", "M"};
    // The repeated entry is a weight: three of the six are 2000, so about half the products have
    // the rate 20,00.
    const std::vector<int> rates = {2000, 2000, 2000, 550, 1000, 210};
    std::vector<Product> products;
    for (int i = 0; i < 400; ++i) {
        const std::string& item = random.Pick(items);
        // A budget of some sixty lines, as a public body's chart of accounts has.
        const std::string imputation = "60" + Digits(60 + random.Below(20), 2) + "-" + Digits(random.Below(3) * 100, 3);
        // The code is unique, REF-00000 to REF-00399, while the number in the label runs from 1 to
        // 37 and starts again. Prices lie between 50 and 40049 cents, so none is zero.
        products.push_back({"REF-" + Digits(i, 5), item + " n° " + std::to_string(i % 37 + 1), random.Pick(units),
                            50 + random.Below(40000), random.Pick(rates), imputation});
    }
    return products;
}

Party Supplier(int i, Random& random)
{
    Party p;
    // The number at the end keeps names distinct even when trade and surname are drawn again.
    p.nom = random.Pick(kTrades) + " " + random.Pick(kSurnames) + " " + Digits(i, 5);
    // Derived from i alone, so each supplier has its own: supplier 1 gets 41235678900007, supplier
    // 2 gets 41235678900014.
    p.siret = Digits(41235678900000L + i * 7L, 14);
    p.rcs = "B " + Digits(412000000L + i, 9);
    p.adr1 = std::to_string(1 + random.Below(120)) + " " + random.Pick(kStreets);
    // About one supplier in three has a second address line, so both the filled and the empty
    // column occur.
    p.adr2 = random.Below(3) == 0 ? "ZA du Moulin" : "";
    p.cp = Digits(35000 + random.Below(900), 5);
    p.ville = random.Pick(kTowns);
    return p;
}

// Column names in the order of the indices WriteAmex fills, 44 in all. They are plain ASCII, which
// is why this line is written without passing through Cp1252.
const char* kAmexHeader =
    "SEQUENCE_ID;DATE_RELEVE;NUM_RELEVE;NOM_SOCIETE;NUM_MARCHE;NUM_ENGAGEMENT;CODE_SERVICE;NUM_CARTE;"
    "DATE_EXPIRATION;TYPE_CARTE;CONTRAT_CENTRE_FINANCIER;NOM_FOURNISSEUR;ID_PORTEUR;NOM_PORTEUR;NUM_COMMANDE;"
    "DATE_TRANSACTION;NUM_FACTURE;CODE_DEBIT_CREDIT;MONTANT_DEVISE_ORIGINE;DEVISE;DATE_FACTURE;TOTAL_HT;TOTAL_TVA;"
    "TOTAL_TTC;NUM_LIGNE;CODE_PRODUIT;QUANTITE;UNITE;CODE_COMMODITE;PRIX_UNITAIRE_HT;TAUX_TVA;REMISE;MONTANT_HT;"
    "MONTANT_TVA;MONTANT_TTC;LIBELLE;CODE_MCC;VILLE_FOURNISSEUR;IMPUTATION;CODE_POSTAL_FOURNISSEUR;"
    "PAYS_FOURNISSEUR;SIRET_FOURNISSEUR;ADRESSE1_FOURNISSEUR;ADRESSE2_FOURNISSEUR";

// Must equal the number of names in the header above; it sizes each record, and WriteAmex indexes
// up to 43.
constexpr int kAmexFields = 44;
constexpr int kBnpFields = 123;
// Shared by WriteAmex, which draws a service code from SF01 to SF12, and WriteReference, which
// inserts a party for each. Keeping one constant is what makes every drawn code exist in the
// reference data.
constexpr int kCfis = 12;

struct InvoiceLine
{
    // Points into the catalogue, which must outlive the invoice and must not grow meanwhile.
    const Product* product;
    long quantity;
    long ht;
    long tva;
};

// The lines of one invoice and their totals.
struct Invoice
{
    std::vector<InvoiceLine> lines;
    long ht = 0;
    long tva = 0;
};

Invoice MakeInvoice(int count, const std::vector<Product>& catalogue, Random& random)
{
    Invoice invoice;
    for (int i = 0; i < count; ++i) {
        const Product& product = random.Pick(catalogue);
        const long quantity = 1 + random.Below(24);
        const long ht = product.priceCents * quantity;
        // The rate is in hundredths of a percent, hence the division by 10000; adding 5000 rounds
        // halves up. 1999 cents at 550 give 1099450, then 1104450, then 110 cents.
        const long tva = (ht * product.vat + 5000) / 10000;
        invoice.lines.push_back({&product, quantity, ht, tva});
        // Totals add up the lines already rounded, so they match the lines to the cent. Taxing the
        // total instead could differ by a few cents.
        invoice.ht += ht;
        invoice.tva += tva;
    }
    return invoice;
}

// Takes a day from 1 to 28, as both writers draw it; the month and year are fixed and agree with
// the statement date they write.
std::string Day(int day) { return Digits(day, 2) + "/03/2024"; }
std::string DayIso(int day) { return "202403" + Digits(day, 2); }

void WriteAmex(std::ostream& csv, long records, int linesPerInvoice, const std::vector<Party>& suppliers,
               const std::vector<Product>& catalogue, Random& random)
{
    csv << kAmexHeader << "\r\n";
    long written = 0;
    long invoiceNumber = 0;
    while (written < records) {
        // The cap makes the file end on exactly the requested count: with 3 records left and 5
        // drawn, the invoice gets 3 lines. At least one record is left here, so count is never
        // zero.
        const int count = static_cast<int>(std::min<long>(1 + random.Below(linesPerInvoice), records - written));
        const Invoice invoice = MakeInvoice(count, catalogue, random);
        const Party& supplier = random.Pick(suppliers);
        // All that belongs to the invoice is drawn before the loop over its lines, so its records
        // agree on supplier, day, holder and numbers. A draw moved into the loop would break that.
        const bool credit = random.Below(20) == 0;
        const int day = 1 + random.Below(28);
        const std::string holder = random.Pick(kHolders);
        const std::string idPorteur = "P" + Digits(1 + random.Below(40), 4);
        const std::string cfi = "240017SF" + Digits(1 + random.Below(kCfis), 2);
        const std::string numFacture = "F2024-" + Digits(++invoiceNumber, 7);
        const std::string commande = "BC-2024-" + Digits(random.Below(100000), 5);
        const std::string engagement = "ENG24-" + Digits(random.Below(10000), 4);
        for (int i = 0; i < count; ++i) {
            const InvoiceLine& line = invoice.lines[static_cast<std::size_t>(i)];
            std::vector<std::string> f(kAmexFields);
            // Runs through the whole file from 000001, whereas the line number in f[24] starts
            // again at 1 with each invoice.
            f[0] = Digits(written + 1, 6);
            f[1] = "31/03/2024";
            f[2] = "AX0042";
            f[3] = "COMMUNE DE SAINT-AUBIN";
            f[4] = "2023-M-014";
            f[5] = engagement;
            f[6] = "SG";
            f[7] = "3782XXXXXXX1005";
            f[8] = "09/26";
            f[9] = "CORPORATE";
            f[10] = cfi;
            f[11] = supplier.nom;
            f[12] = idPorteur;
            f[13] = holder;
            f[14] = commande;
            f[15] = Day(day);
            f[16] = numFacture;
            // A credit differs only by this letter; its amounts stay positive.
            f[17] = credit ? "A" : "D";
            f[18] = Amount(invoice.ht + invoice.tva);
            f[19] = "EUR";
            f[20] = Day(day);
            f[21] = Amount(invoice.ht);
            f[22] = Amount(invoice.tva);
            f[23] = Amount(invoice.ht + invoice.tva);
            f[24] = std::to_string(i + 1);
            f[25] = line.product->code;
            f[26] = std::to_string(line.quantity);
            f[27] = line.product->unite;
            f[28] = "44121600";
            f[29] = Amount(line.product->priceCents);
            f[30] = Rate(line.product->vat);
            f[31] = "0,00";
            f[32] = Amount(line.ht);
            f[33] = Amount(line.tva);
            f[34] = Amount(line.ht + line.tva);
            f[35] = line.product->libelle;
            f[36] = "5111";
            f[37] = supplier.ville;
            f[38] = line.product->imputation;
            f[39] = supplier.cp;
            f[40] = "FRA";
            f[41] = supplier.siret;
            f[42] = supplier.adr1;
            f[43] = supplier.adr2;
            // Conversion can follow the joining because the separator is ASCII and passes through
            // unchanged.
            csv << Cp1252(Join(f)) << "\r\n";
            ++written;
        }
    }
}

std::string BnpHeader()
{
    std::vector<std::string> names(kBnpFields);
    // Every column first gets a numbered name, counted from 1, so index 2 is "Zone 003"; the known
    // ones are then replaced below.
    for (int i = 0; i < kBnpFields; ++i)
        names[static_cast<std::size_t>(i)] = "Zone " + Digits(i + 1, 3);
    names[0] = "Numéro de fichier";
    names[1] = "Date du fichier";
    names[3] = "Raison sociale entreprise";
    names[29] = "Type enregistrement";
    names[30] = "Indicateur ligne";
    names[41] = "Raison sociale accepteur";
    names[61] = "Numéro de facture";
    names[93] = "Libellé article";
    return Join(names);
}

// The columns every BNP record carries.
std::vector<std::string> BnpRecord(const char* type)
{
    // Starts with all 123 columns empty; what neither this function nor the caller sets stays
    // empty in the file.
    std::vector<std::string> f(kBnpFields);
    f[0] = "BNP24030017";
    f[1] = "20240331";
    f[2] = "30004-01234-00012345678";
    f[3] = "Commune de Saint-Aubin";
    f[29] = type;
    f[50] = "EUR";
    return f;
}

void WriteBnp(std::ostream& csv, long records, int linesPerInvoice, const std::vector<Party>& suppliers,
              const std::vector<Product>& catalogue, Random& random)
{
    csv << Cp1252(BnpHeader()) << "\r\n";
    long written = 0;
    long invoiceNumber = 0;
    // Records go out only through here, so written cannot drift from what the file holds. The
    // header line is written outside it and is not counted.
    const auto emit = [&](const std::vector<std::string>& f) {
        csv << Cp1252(Join(f)) << "\r\n";
        ++written;
    };
    // Counts as one of the requested records: with N = 1 the file is the header line and this
    // record.
    emit(BnpRecord("AF"));
    while (written < records) {
        // About one turn in forty writes a single record that belongs to no invoice, so invoices
        // do not simply follow one another.
        if (random.Below(40) == 0) {
            std::vector<std::string> f = BnpRecord("CC");
            f[34] = "DURAND Claire";
            f[37] = "P0012";
            emit(f);
            continue;
        }
        // An invoice: its header record, then one record per line.
        const int count = static_cast<int>(std::min<long>(1 + random.Below(linesPerInvoice), records - written - 1));
        // The count leaves room for the invoice's own header record. With 4 left and 5 drawn it is
        // 3, filling all 4; with 1 left it is 0, and this record takes the last place instead of
        // an invoice without lines.
        if (count < 1) {
            emit(BnpRecord("AB"));
            continue;
        }
        const Invoice invoice = MakeInvoice(count, catalogue, random);
        const Party& supplier = random.Pick(suppliers);
        const bool credit = random.Below(20) == 0;
        // Changes only f[47], f[48] and f[98]; the amounts are computed as for any other invoice
        // and f[50] stays EUR.
        const bool foreign = random.Below(30) == 0;
        const int day = 1 + random.Below(28);
        const std::string numFacture = "FB-" + Digits(++invoiceNumber, 7);
        const std::string commande = random.Below(4) == 0 ? "" : "BC-2024-" + Digits(random.Below(100000), 5);
        // Runs count + 1 times: turn 0 is the invoice's header record and turn i carries line i -
        // 1.
        for (int i = 0; i <= count; ++i) {
            std::vector<std::string> f = BnpRecord("FT");
            f[15] = "G001";
            f[16] = "Service des finances";
            f[28] = "CA-2022-0457";
            f[30] = i == 0 ? "0" : "1";
            f[32] = credit ? "CR" : "DB";
            f[34] = "DURAND Claire";
            f[37] = "P0012";
            f[41] = supplier.nom;
            f[42] = supplier.ville;
            f[43] = "FRA";
            f[46] = DayIso(day);
            f[47] = foreign ? "1,0850" : "1,0000";
            f[48] = foreign ? "USD" : "EUR";
            f[49] = Amount(invoice.ht + invoice.tva);
            f[53] = "2023-M-014";
            // Taken from the invoice number rather than drawn, so it is the same on every record
            // of the invoice even though it is built inside the loop. It wraps: invoice 10000
            // gives ENG24-0000.
            f[54] = "ENG24-" + Digits(invoiceNumber % 10000, 4);
            f[59] = Amount(invoice.tva);
            f[61] = numFacture;
            f[62] = commande;
            f[63] = supplier.siret;
            f[69] = "0,00";
            f[70] = "0,00";
            if (i == 0) {
                // The header record has no line to describe, so these columns hold a zero amount
                // instead of staying empty.
                for (const int c : {93, 94, 95, 96, 97, 98, 101, 102, 103, 105, 106})
                    f[static_cast<std::size_t>(c)] = "0,00";
            } else {
                const InvoiceLine& line = invoice.lines[static_cast<std::size_t>(i - 1)];
                f[93] = line.product->libelle;
                f[94] = line.product->code;
                f[95] = std::to_string(line.quantity);
                f[96] = Amount(line.product->priceCents);
                f[97] = Rate(line.product->vat);
                f[98] = foreign ? "1,0850" : "1,0000";
                f[101] = Amount(line.ht);
                f[102] = Amount(line.tva);
                f[103] = Amount(line.ht + line.tva);
                // About one line in ten carries a twentieth of its amount, rounded down: 1999
                // cents give 99, written 0,99. The amounts in f[101] to f[103] are not reduced by
                // it.
                f[105] = random.Below(10) == 0 ? Amount(line.ht / 20) : "0,00";
                f[106] = "0,00";
            }
            emit(f);
        }
    }
}

void WriteParty(std::ostream& sql, int type, const Party& p)
{
    // The SQL stays in UTF-8; only the statement is converted to Windows-1252. The key column
    // holds the name as Lower folds it, so both must come from the same text.
    sql << "INSERT INTO TIERS (TS_TYPE, TS_NOM, TS_NOM_CLE, TS_SIRET, TS_RCS, TS_ADR1, TS_ADR2, TS_ADR3, TS_CP, "
           "TS_VILLE, TS_CODEPAYS) VALUES ("
        << type << ", " << SqlText(p.nom) << ", " << SqlText(Lower(p.nom)) << ", " << SqlText(p.siret) << ", "
        << SqlText(p.rcs) << ", " << SqlText(p.adr1) << ", " << SqlText(p.adr2) << ", '', " << SqlText(p.cp) << ", "
        << SqlText(p.ville) << ", NULL);\n";
}

void WriteReference(std::ostream& sql, const std::vector<Party>& suppliers)
{
    // One transaction around all the rows: sqlite3 would otherwise commit after each INSERT, which
    // is very slow for a large supplier table.
    sql << "BEGIN;\n";
    WriteParty(sql, 20,
               {"Banque émettrice carte achat", "30012345600019", "B 300 123 456", "4 boulevard des Italiens", "",
                "75009", "Paris"});
    WriteParty(sql, 10,
               {"Commune de Saint-Aubin", "21350250300014", "", "Hôtel de ville", "1 place de la Mairie", "35250",
                "Saint-Aubin"});
    // Counts from 1 like the draw in WriteAmex. The code, SF01 and so on, goes in the member that
    // feeds TS_SIRET.
    for (int i = 1; i <= kCfis; ++i) {
        Party cfi{
            "Service financier " + Digits(i, 2), "SF" + Digits(i, 2), "", "Hôtel de ville", "", "35250", "Saint-Aubin"};
        WriteParty(sql, 13, cfi);
    }
    // Writes the whole table and not just the suppliers the statement names, so its size follows
    // --suppliers.
    for (const Party& p : suppliers)
        WriteParty(sql, 24, p);
    sql << "COMMIT;\n";
}

// Exits with 2, which tells a wrong command line from a file that cannot be written, where main
// returns 1.
[[noreturn]] void Usage()
{
    std::cerr << "usage: pivaro-bench-gen --layout amex|bnp --lines N --suppliers S --csv FILE --sql FILE "
                 "[--named M] [--seed K] [--lines-per-invoice L]\n";
    std::exit(2);
}

} // namespace

int main(int argc, char** argv)
{
    std::string layout;
    std::string csvPath;
    std::string sqlPath;
    // Starts below the allowed range, so leaving the option out is refused by the same test as a
    // bad value.
    long lines = -1;
    long supplierCount = -1;
    long seed = 1;
    long named = 300;
    long linesPerInvoice = 5;
    // Reads options in pairs; for one given twice the last value wins. atol turns text that is no
    // number into 0, which the range test refuses, except for the seed, where 0 is allowed.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--layout")
            layout = value;
        else if (option == "--lines")
            lines = std::atol(value.c_str());
        else if (option == "--suppliers")
            supplierCount = std::atol(value.c_str());
        else if (option == "--csv")
            csvPath = value;
        else if (option == "--sql")
            sqlPath = value;
        else if (option == "--seed")
            seed = std::atol(value.c_str());
        else if (option == "--named")
            named = std::atol(value.c_str());
        else if (option == "--lines-per-invoice")
            linesPerInvoice = std::atol(value.c_str());
        else
            Usage();
    }
    // With the program's name, complete pairs make argc odd, so an even argc means an option
    // without its value. The limit of 1000 also lets linesPerInvoice be cast to int below without
    // loss.
    if (argc % 2 == 0 || (layout != "amex" && layout != "bnp") || lines < 1 || supplierCount < 1 || named < 1
        || linesPerInvoice < 1 || linesPerInvoice > 1000 || csvPath.empty() || sqlPath.empty())
        Usage();

    // The single generator for the whole run: catalogue, suppliers and statement draw from it in
    // that order, so another supplier count also changes the statement.
    Random random(static_cast<std::uint64_t>(seed));
    const std::vector<Product> catalogue = Catalogue(random);
    std::vector<Party> suppliers;
    for (int i = 1; i <= supplierCount; ++i)
        suppliers.push_back(Supplier(i, random));

    // Binary mode keeps the line ends as written; a text stream on Windows would turn each LF into
    // CR LF.
    std::ofstream csv(csvPath, std::ios::binary);
    std::ofstream sql(sqlPath, std::ios::binary);
    if (!csv || !sql) {
        std::cerr << "pivaro-bench-gen: cannot write " << csvPath << " or " << sqlPath << "\n";
        return 1;
    }
    // Every k-th supplier of the table, so that the named ones lie all over it.
    std::vector<Party> statementSuppliers;
    // With 1000 suppliers and 300 named the step is 3, picking indices 0, 3 and so on up to 897.
    // If more are named than exist, the step is 1 and all are taken.
    const long step = std::max(1L, supplierCount / std::min(named, supplierCount));
    for (long i = 0; i < supplierCount && static_cast<long>(statementSuppliers.size()) < named; i += step)
        statementSuppliers.push_back(suppliers[static_cast<std::size_t>(i)]);
    if (layout == "amex")
        WriteAmex(csv, lines, static_cast<int>(linesPerInvoice), statementSuppliers, catalogue, random);
    else
        WriteBnp(csv, lines, static_cast<int>(linesPerInvoice), statementSuppliers, catalogue, random);
    WriteReference(sql, suppliers);
    // Closing flushes what is still buffered, so a full disk may show only now. The streams must
    // be tested after this, as their destructors would report nothing.
    csv.close();
    sql.close();
    if (!csv || !sql) {
        std::cerr << "pivaro-bench-gen: write failed\n";
        return 1;
    }
    return 0;
}
