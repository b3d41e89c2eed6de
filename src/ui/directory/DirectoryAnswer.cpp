/*
 * Turns the directory's JSON into a flat list of candidates. Parse walks the results, fills a
 * company record from each, and has Establishment complete a copy of it for every establishment it
 * retains. Text reads the members, so a missing or odd value becomes an empty string instead of an
 * error. The list is sorted last, once all results are in. Error reads the other kind of body, the
 * one that comes with a refusal.
 */
#include "ui/directory/DirectoryAnswer.h"

#include "model/TiersFormats.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace pivaro {

namespace {

QString Clean(QString text)
{
    // The two separators are named because Unicode does not class them as control characters.
    // simplified then trims and merges the blanks, so a value "A", CR, LF, "B" gives "A B".
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return text.simplified();
}

// A text member; a whole number counts as its digits, anything else as empty.
QString Text(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isString())
        return Clean(value.toString());
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Below 1e15 a double holds whole numbers exactly and the cast cannot overflow: 75001
        // gives "75001", while 1.5 gives an empty text.
        if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15)
            return QString::number(static_cast<qint64>(number));
    }
    return QString();
}

// Sirene's repetition codes, as an address writes them.
QString Repetition(const QString& code)
{
    const QString upper = code.toUpper();
    if (upper == QLatin1String("B"))
        return QStringLiteral("BIS");
    if (upper == QLatin1String("T"))
        return QStringLiteral("TER");
    if (upper == QLatin1String("Q"))
        return QStringLiteral("QUATER");
    if (upper == QLatin1String("C"))
        return QStringLiteral("QUINQUIES");
    return code;
}

// Empty parts are dropped so that no double blank is left: "12", "BIS", "RUE", "HAUTE" gives "12
// BIS RUE HAUTE", and without the index "12 RUE HAUTE".
QString Joined(const QStringList& parts)
{
    QStringList kept;
    for (const QString& part : parts)
        if (!part.isEmpty())
            kept.append(part);
    return kept.join(QLatin1Char(' '));
}

DirectoryCandidate Establishment(const QJsonObject& e, const DirectoryCandidate& company)
{
    // The copy brings the name, the SIREN and the trade register flag; the address and SIRET are
    // then set from the establishment.
    DirectoryCandidate c = company;
    c.Siret = Text(e, "siret");
    c.Adr1 = Joined({Text(e, "numero_voie"), Repetition(Text(e, "indice_repetition")), Text(e, "type_voie"),
                     Text(e, "libelle_voie")});
    c.Adr2 = Text(e, "complement_adresse");
    c.Adr3 = Text(e, "distribution_speciale");
    c.CodePaysEtranger = Text(e, "code_pays_etranger");
    // The foreign country code is tested first, so such an establishment takes its foreign town
    // even if a CEDEX is also present.
    if (!c.CodePaysEtranger.isEmpty()) {
        c.PaysEtranger = Text(e, "libelle_pays_etranger");
        c.Ville = Text(e, "libelle_commune_etranger");
        c.CP = Text(e, "code_postal");
    } else if (const QString cedex = Text(e, "cedex"); !cedex.isEmpty()) {
        // Mail goes to the CEDEX office, under its own name.
        c.CP = cedex;
        c.Ville = Text(e, "libelle_cedex");
        if (c.Ville.isEmpty())
            c.Ville = Text(e, "libelle_commune");
    } else {
        c.CP = Text(e, "code_postal");
        c.Ville = Text(e, "libelle_commune");
    }
    // A closed company closes each of its establishments, whatever their own state says. The codes
    // differ: "F" for an establishment, "C" for a company.
    c.Ferme = company.Ferme || Text(e, "etat_administratif") == QLatin1String("F");
    return c;
}

} // namespace

QString DirectoryCandidate::Rcs() const
{
    // A value that is not a SIREN is left ungrouped; "123456789", if accepted, gives "B 123 456
    // 789".
    if (!TiersFormats::IsSiren(Siren))
        return QStringLiteral("B ") + Siren;
    return QStringLiteral("B ") + Siren.mid(0, 3) + QLatin1Char(' ') + Siren.mid(3, 3) + QLatin1Char(' ')
           + Siren.mid(6, 3);
}

std::optional<DirectoryCandidates> DirectoryAnswer::Parse(const QByteArray& body, const QString& siret)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue results = document.object().value(QLatin1String("results"));
    if (!results.isArray())
        return std::nullopt;
    DirectoryCandidates candidates;
    for (const QJsonValue& result : results.toArray()) {
        // One result that is not an object rejects the whole answer, whereas a malformed
        // establishment further down is just skipped.
        if (!result.isObject())
            return std::nullopt;
        const QJsonObject unit = result.toObject();
        DirectoryCandidate company;
        company.Siren = Text(unit, "siren");
        company.Nom = Text(unit, "nom_complet");
        if (company.Nom.isEmpty())
            company.Nom = Text(unit, "nom_raison_sociale");
        // Categories 5 (commercial companies) and 6 (other bodies in the trade register).
        const QString category = Text(unit, "nature_juridique");
        company.AuRcs = TiersFormats::IsSiren(company.Siren)
                        && (category.startsWith(QLatin1Char('5')) || category.startsWith(QLatin1Char('6')));
        company.Ferme = Text(unit, "etat_administratif") == QLatin1String("C");
        QList<QJsonObject> establishments;
        for (const QJsonValue& e : unit.value(QLatin1String("matching_etablissements")).toArray())
            if (e.isObject())
                establishments.append(e.toObject());
        // The head office stands in when no matching establishment is usable, so the company can
        // still be chosen.
        if (establishments.isEmpty() && unit.value(QLatin1String("siege")).isObject())
            establishments.append(unit.value(QLatin1String("siege")).toObject());
        QSet<QString> seen;
        for (const QJsonObject& e : establishments) {
            // The limit counts candidates across results, not per company; once it is reached,
            // later results add nothing.
            if (candidates.size() >= MaxCandidates)
                break;
            DirectoryCandidate c = Establishment(e, company);
            // A SIRET repeated within one result is listed once. Entries without a SIRET cannot be
            // compared, so they are kept.
            if (!c.Siret.isEmpty() && seen.contains(c.Siret))
                continue;
            seen.insert(c.Siret);
            candidates.append(c);
        }
    }
    // Lower ranks come first: 0 is the open establishment searched for, 1 another open one, 2 the
    // one searched for but closed, 3 another closed one. Without a SIRET the ranks are 1 and 3.
    const auto rank = [&](const DirectoryCandidate& c) {
        return (c.Ferme ? 2 : 0) + (!siret.isEmpty() && c.Siret == siret ? 0 : 1);
    };
    // The stable sort keeps the directory's own order among candidates of equal rank.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const DirectoryCandidate& a, const DirectoryCandidate& b) { return rank(a) < rank(b); });
    return candidates;
}

QString DirectoryAnswer::Error(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    return document.isObject() ? Text(document.object(), "erreur").left(300) : QString();
}

} // namespace pivaro
