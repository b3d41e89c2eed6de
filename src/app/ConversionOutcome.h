#pragma once
#include "base/Amount.h"
#include "builders/PartyToComplete.h"

#include <QList>
#include <QString>

namespace pivaro {

// What became of one listed statement in a run.
struct FileOutcome
{
    QString Name; // the file's name, without its folder
    bool Converted = false;
    QString Reason; // a file not converted: the first error the report gives for it
    // A converted file: its invoices and their total including tax, as its PES file holds them.
    qsizetype Factures = 0;
    Amount TotalTTC;
    // A file refused as converted already: the register's row that refused it; -1 for another reason.
    qint64 AlreadyConvertedId = -1;
};

// What a run did, for the window that shows it.
struct ConversionOutcome
{
    QList<FileOutcome> Files;
    // Each party once, in the order the run met them.
    PartiesToComplete Parties;
    // The run's summary page beside its report; empty when it converted nothing.
    QString SummaryFile;
};

} // namespace pivaro
