#pragma once
#include <QList>
#include <QString>

namespace pivaro {

// One establishment that the company directory found, its address already
// written as a French postal address is (lines, postcode, town).
struct DirectoryCandidate
{
    QString Nom;
    QString Siren;
    QString Siret;
    QString Adr1; // number, repetition index, type and name of the street
    QString Adr2; // complement
    QString Adr3; // special delivery (BP, TSA...)
    QString CP;
    QString Ville;
    QString CodePaysEtranger; // the INSEE code (99xxx) of a foreign establishment; empty in France
    QString PaysEtranger;     // its country's name as the directory gives it
    bool Ferme = false;       // the establishment, or its company, is closed
    bool AuRcs = false;       // its legal category puts the company in the trade register

    // "B" and the SIREN in groups of three, as the reference data writes an RCS number.
    QString Rcs() const;
};

using DirectoryCandidates = QList<DirectoryCandidate>;

} // namespace pivaro
