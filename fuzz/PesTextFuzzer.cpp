// The PES text primitives and element builders on any text and number: every
// value element, container and document is well-formed XML, a value reads back
// as it was given (as XML normalises attribute values), and numbers, integers
// and dates keep their formats.
#include "FuzzSupport.h"
#include "pes/PesXmlElements.h"
#include "pes/PesXmlText.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>
#include <fuzzer/FuzzedDataProvider.h>

using namespace pivaro;

namespace {

// Draws at most 300 bytes, then a flag that picks how they are decoded. Read as UTF-16 they give
// up to 150 code units, and an odd last byte is dropped.
QString Text(FuzzedDataProvider& in)
{
    const std::string bytes = in.ConsumeRandomLengthString(300);
    // UTF-16 from the raw bytes reaches every code unit, lone surrogates included.
    if (in.ConsumeBool())
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data()),
                                  static_cast<qsizetype>(bytes.size() / 2));
    // Invalid sequences decode to U+FFFD here, so lone surrogates come from the UTF-16 branch
    // alone. The explicit size keeps NUL characters inside the text.
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// What an XML parser gives back for an attribute written from `value`.
QString AsReadBack(const QString& value)
{
    // Models the writer and the parser together, one code unit at a time: "a\r\nb" gives "a b",
    // while "a\n\rb" gives "a", two blanks, "b".
    QString expected;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value.at(i).unicode();
        // Pairs must be tested first: the surrogate test further down would otherwise turn each
        // half of a valid character into a blank.
        if (QChar::isHighSurrogate(c) && i + 1 < value.size() && QChar::isLowSurrogate(value.at(i + 1).unicode())) {
            expected += value.at(i);
            // Moves past the low half, which would otherwise be met again as a lone surrogate.
            expected += value.at(++i);
        } else if (c == u'\r' && i + 1 < value.size() && value.at(i + 1) == QLatin1Char('\n')) {
            expected += QLatin1Char(' '); // one line end
            ++i;
        } else if (c == u'\t' || c == u'\n' || c == u'\r' || c < 0x20 || QChar::isSurrogate(c) || c == 0xFFFE
                   || c == 0xFFFF) {
            // Covers the characters that XML 1.0 cannot hold as well as TAB and lone line ends.
            // Each becomes exactly one blank, so the length is kept except where CR LF shrinks to
            // one.
            expected += QLatin1Char(' ');
        } else {
            expected += QChar(c);
        }
    }
    return expected;
}

// Wraps the element in a root, checks the whole as XML, then compares the parsed attribute with
// the prediction of AsReadBack.
void CheckValueElement(const QString& value)
{
    const QString tag = PesXmlText::BuildTagXML(QStringLiteral("Nom"), QStringLiteral("V"), value);
    const QByteArray document = PesXmlText::AToUTF8(QStringLiteral("<r>") + tag + QStringLiteral("</r>"));
    fuzz::CheckWellFormed(document);
    QXmlStreamReader reader(document);
    // The first call enters the root "r", the second the "Nom" element whose attribute is read.
    reader.readNextStartElement();
    reader.readNextStartElement();
    const QString readBack = reader.attributes().value(QStringLiteral("V")).toString();
    if (readBack != AsReadBack(value))
        fuzz::Fail("a value does not read back as written", value.toHtmlEscaped() + QStringLiteral(" -> ") + readBack);
}

void CheckNumber(double value, FuzzedDataProvider& in)
{
    // The order matters: the index drawn below also gives the number of decimals that the error
    // check allows.
    static const char* const patterns[] = {"0.0", "0.##", "0.###", "0.####"};
    const int which = in.ConsumeIntegralInRange(0, 3);
    const QString text = PesXmlText::FormatNumFix(value, QString::fromLatin1(patterns[which]));
    // Refuses exponents, a bare point and words such as "nan". The point is the only separator
    // accepted, whatever the locale.
    static const QRegularExpression shape(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    if (!shape.match(text).hasMatch())
        fuzz::Fail("a number that is not a decimal", text);
    // Index 0 has one decimal, 1 has two, 2 has three and 3 has four.
    const int decimals = which == 0 ? 1 : which + 1;
    // From 1e15 on, neighbouring doubles lie at least 0.125 apart, so decimals mean little there
    // and only the shape is checked.
    if (std::isfinite(value) && std::fabs(value) < 1e15) {
        const double error = std::fabs(text.toDouble() - value);
        // Allows half a unit of the last decimal, such as 0.005 for "0.##", so a tie may go either
        // way. The two small terms absorb the error of the double arithmetic itself.
        if (error > 0.5 * std::pow(10.0, -decimals) * (1 + 1e-9) + std::fabs(value) * 1e-15)
            fuzz::Fail("a number rounded too far", QString::number(value, 'g', 17) + QStringLiteral(" -> ") + text);
    }
}

// The type is any 32-bit integer, so the builders also meet values that name no known kind of
// party.
TiersPtr FuzzedTiers(FuzzedDataProvider& in)
{
    auto t = std::make_shared<Tiers>();
    t->typTiers = in.ConsumeIntegral<qint32>();
    t->Nom = Text(in);
    t->ComplNom = Text(in);
    t->IdTiers = Text(in);
    t->RefTiers = Text(in);
    t->Civilite = Text(in);
    t->NumTva = Text(in);
    t->Service = Text(in);
    t->Adresse().Adr1 = Text(in);
    t->Adresse().CP = Text(in);
    t->Adresse().Ville = Text(in);
    t->Adresse().CodePays = in.ConsumeIntegral<qint16>();
    // Drawn as a choice so that parties with and without a bank account both reach the builders.
    if (in.ConsumeBool()) {
        t->CptBancaire = std::make_shared<CompteBancaire>();
        t->CptBancaire->IdCompte = Text(in);
        t->CptBancaire->Titulaire = Text(in);
        t->CptBancaire->CleRib = in.ConsumeIntegral<quint8>();
    }
    return t;
}

// Builds one statement with one invoice and one line. Input is consumed in the order of these
// statements, so adding or moving a draw changes what an existing corpus input stands for.
Releve FuzzedReleve(FuzzedDataProvider& in)
{
    Releve releve;
    releve.Numero = Text(in);
    releve.Devise = Text(in);
    releve.NumSequence = in.ConsumeIntegral<qint16>();
    releve.TypeFact = in.ConsumeIntegral<qint32>();
    releve.Emeteur = FuzzedTiers(in);
    auto facture = std::make_shared<Facture>();
    facture->TypeFact = in.ConsumeIntegral<qint32>();
    facture->NumFacture = Text(in);
    facture->Objet = Text(in);
    facture->ModalitesReglement = Text(in);
    // Without a range, the draw spans the finite doubles from the lowest to the largest, so huge
    // amounts of either sign occur.
    facture->MtRemise = in.ConsumeFloatingPoint<double>();
    facture->Debiteur = FuzzedTiers(in);
    facture->Tiers().append(FuzzedTiers(in));
    facture->TotalAPayer = std::make_shared<TotalFacture>();
    facture->TotalAPayer->MontantTTC = in.ConsumeFloatingPoint<double>();
    auto ligne = std::make_shared<LigneFacture>();
    ligne->Libelle = Text(in);
    ligne->CodeProduit = Text(in);
    ligne->Unite = Text(in);
    ligne->Quantite = in.ConsumeFloatingPoint<double>();
    ligne->MontantTTC = in.ConsumeFloatingPoint<double>();
    ligne->Commentaires().append(Text(in));
    // Any 32-bit Julian day is accepted, which reaches years millions away from today on both
    // sides, far beyond four digits.
    ligne->Dates().append(QDateTime(QDate::fromJulianDay(in.ConsumeIntegral<qint32>()), QTime(0, 0)));
    facture->Lignes().append(ligne);
    releve.Factures().AddWithoutKey(facture);
    return releve;
}

} // namespace

// The first draw picks one of four independent checks, so each input exercises one of them; the
// default case is 3, a whole statement.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: {
            const QString value = Text(in);
            // A text that already holds '<' is not judged by this test. CheckValueElement covers
            // it, since a raw '<' in an attribute value is not well-formed.
            const QString escaped = PesXmlText::EscapeXML(value);
            if (value.contains(QLatin1Char('<')) == false && escaped.contains(QLatin1Char('<')))
                fuzz::Fail("escaping made a '<'", value);
            CheckValueElement(value);
            break;
        }
        case 1: CheckNumber(in.ConsumeFloatingPoint<double>(), in); break;
        case 2: {
            const qint64 n = in.ConsumeIntegral<qint64>();
            // Zero must give an empty text, as "0" does not match. Leading zeros, a plus sign and
            // group separators are refused too: 1200 passes only as "1200".
            static const QRegularExpression digits(QStringLiteral("^(-?[1-9][0-9]*)?$"));
            if (!digits.match(PesXmlText::FormatInteger(n)).hasMatch())
                fuzz::Fail("an integer that is not its digits", PesXmlText::FormatInteger(n));
            // Month and day are drawn apart, so 31 February can occur. Such a day is an invalid
            // QDate, and its text must still have the date shape checked below.
            const QDate day(in.ConsumeIntegralInRange(1, 9999), in.ConsumeIntegralInRange(1, 12),
                            in.ConsumeIntegralInRange(1, 31));
            static const QRegularExpression date(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
            if (!date.match(PesXmlText::FormatDate(QDateTime(day, QTime(0, 0)))).hasMatch())
                fuzz::Fail("a date that is not yyyy-mm-dd");
            break;
        }
        default: {
            // Names, labels and amounts are unrelated here, so only the well-formedness of the
            // result is checked, not its meaning.
            const Releve releve = FuzzedReleve(in);
            QString xml;
            fuzz::EndsNormallyOrWith(
                {}, [&] { xml = PesXmlElements::BuildReleveXML(releve, QStringLiteral("PESFacture")); });
            fuzz::CheckWellFormed(PesXmlText::AToUTF8(xml));
            break;
        }
    }
    return 0;
}
