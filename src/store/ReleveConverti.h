#pragma once
#include "base/Amount.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace pivaro {

// One row of the register of converted statements (RELEVECONVERTI): a
// statement whose PES file was made, as it was written into that file.
struct ReleveConverti
{
    qint64 Id = -1; // given by the database
    QString Format; // the layout: "AMEX", "BNP"
    QString Numero; // as written into the PES file; may be empty
    QDate DateReleve;
    QString Fichier; // the CSV file's path when it was converted
    QString Sha256;  // of the CSV file's bytes, in lower-case hexadecimal
    QString FichierPes;
    qint64 Factures = 0;
    Amount TotalHT; // the exact sums of the control totals
    Amount TotalTVA;
    Amount TotalTTC;
    QDateTime Converti; // in UTC
    QString Poste;      // the machine
    QString Utilisateur;
    QString Rapport; // the run's report
    // False from the row's insertion, which reserves the statement, until its
    // CSV file has the converted name.
    bool Termine = true;
};

} // namespace pivaro
