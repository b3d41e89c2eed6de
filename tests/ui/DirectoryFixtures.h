/*
 * Builds JSON answers from the inside out, so that a test states only the values it cares about.
 * An establishment turns itself into an object, Unite wraps such objects into a legal unit, and
 * Reponse wraps units into one page serialized as compact bytes, ready for a test server to send.
 * The constants at the end describe two establishments of one company, shared by several tests.
 * Nothing here checks that the numbers agree with each other: the caller keeps SIREN and SIRET
 * consistent.
 */
#pragma once
// Answers of the company directory's "/search", written to its documented
// format: results of legal units, each with its head office ("siege") and its
// matching establishments, and the page counts.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace pivaro::testing {

// An aggregate filled by position, so the order of the members is part of its use: inserting or
// moving one silently shifts the values of every initializer that lists them.
struct Etablissement
{
    QString siret;
    QString numero, indice, type, voie, complement;
    QString cp, commune;
    // Comes last so that initializers may leave it out and get "A"; a closed establishment passes
    // "F" as ninth value.
    QString etat = QStringLiteral("A");

    // Empty address parts become JSON null while their keys stay present; the SIRET and the state
    // are written as they stand, even when empty.
    QJsonObject Json() const
    {
        const auto orNull = [](const QString& s) { return s.isEmpty() ? QJsonValue() : QJsonValue(s); };
        // The head office flag is derived from the SIRET's ending: 79912345600018 gives true,
        // 79912345600026 gives false.
        return {{QStringLiteral("siret"), siret},
                {QStringLiteral("numero_voie"), orNull(numero)},
                {QStringLiteral("indice_repetition"), orNull(indice)},
                {QStringLiteral("type_voie"), orNull(type)},
                {QStringLiteral("libelle_voie"), orNull(voie)},
                {QStringLiteral("complement_adresse"), orNull(complement)},
                {QStringLiteral("distribution_speciale"), QJsonValue()},
                {QStringLiteral("cedex"), QJsonValue()},
                {QStringLiteral("libelle_cedex"), QJsonValue()},
                {QStringLiteral("code_postal"), orNull(cp)},
                {QStringLiteral("libelle_commune"), orNull(commune)},
                {QStringLiteral("code_pays_etranger"), QJsonValue()},
                {QStringLiteral("libelle_commune_etranger"), QJsonValue()},
                {QStringLiteral("libelle_pays_etranger"), QJsonValue()},
                {QStringLiteral("etat_administratif"), etat},
                {QStringLiteral("est_siege"), siret.endsWith(QStringLiteral("00018"))}};
    }
};

// The head office and the matching establishments are independent: a head office that should also
// count as a match must be passed in both. An empty list still writes the key, as an empty array.
inline QJsonObject Unite(const QString& siren, const QString& nom, const QString& nature, const QJsonObject& siege,
                         const QList<QJsonObject>& matching, const QString& etat = QStringLiteral("A"))
{
    QJsonArray establishments;
    for (const QJsonObject& e : matching)
        establishments.append(e);
    return {{QStringLiteral("siren"), siren},
            {QStringLiteral("nom_complet"), nom},
            {QStringLiteral("nom_raison_sociale"), nom},
            {QStringLiteral("nature_juridique"), nature},
            {QStringLiteral("etat_administratif"), etat},
            {QStringLiteral("categorie_entreprise"), QStringLiteral("PME")},
            {QStringLiteral("siege"), siege},
            {QStringLiteral("matching_etablissements"), establishments}};
}

// The total is the number of units given, not of establishments, and the page count stays 1
// whatever the size. An empty list makes a valid answer that found nothing.
inline QByteArray Reponse(const QList<QJsonObject>& results)
{
    QJsonArray array;
    for (const QJsonObject& r : results)
        array.append(r);
    return QJsonDocument(QJsonObject{{QStringLiteral("results"), array},
                                     {QStringLiteral("total_results"), static_cast<int>(results.size())},
                                     {QStringLiteral("page"), 1},
                                     {QStringLiteral("per_page"), 25},
                                     {QStringLiteral("total_pages"), 1}})
        .toJson(QJsonDocument::Compact);
}

// The supplier of the AMEX sample, a company (SAS, category 5710) with its head office and a shop.
inline const Etablissement kSiegeQuincaillerie{QStringLiteral("79912345600018"),
                                               QStringLiteral("8"),
                                               QString(),
                                               QStringLiteral("RUE"),
                                               QStringLiteral("DU PORT"),
                                               QStringLiteral("ZONE PORTUAIRE"),
                                               QStringLiteral("35400"),
                                               QStringLiteral("SAINT-MALO")};
// Shares the first nine digits, 799123456, with the head office, so both belong to the same unit.
// Its repetition index "B" lets a test check that the address reads "12 BIS".
inline const Etablissement kMagasinQuincaillerie{QStringLiteral("79912345600026"),
                                                 QStringLiteral("12"),
                                                 QStringLiteral("B"),
                                                 QStringLiteral("AV"),
                                                 QStringLiteral("JEAN JAURÈS"),
                                                 QString(),
                                                 QStringLiteral("35400"),
                                                 QStringLiteral("SAINT-MALO")};

// The head office is given as its own match, so this answer yields a single candidate.
inline QByteArray QuincaillerieParSiret()
{
    return Reponse({Unite(QStringLiteral("799123456"), QStringLiteral("QUINCAILLERIE MODERNE"), QStringLiteral("5710"),
                          kSiegeQuincaillerie.Json(), {kSiegeQuincaillerie.Json()})});
}

} // namespace pivaro::testing
