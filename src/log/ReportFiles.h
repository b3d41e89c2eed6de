#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

namespace pivaro {

// The run reports of the "Logs" folder, named RAPPORT_yyyy-mm-dd_NNN.LOG after
// the day of the run and its number in that day. Only a name of exactly that
// form (letter case aside) is a report: a copy ("_001 - Copie.LOG") or any
// other file is neither listed, nor numbered, nor deleted with the reports.
class ReportFiles
{
public:
    static constexpr int LastRunNumber = 999;

    // "Logs" in the program folder.
    static QString Folder();
    static QString PathOf(const QString& fileName);

    // The report names of `folder`, in the order of their names (the order of the runs).
    static QStringList List(const QString& folder);
    // "RAPPORT_yyyy-mm-dd_NNN.LOG"
    static QString FileName(const QDate& day, int runNumber);
    // The summary page beside the report `reportPath`: its name with ".html".
    static QString SummaryOf(const QString& reportPath);
    // The run number that `fileName` carries as a report of `day`; 0 when it is none.
    static int RunNumber(const QString& fileName, const QDate& day);

    // The message of the last log line of a report's text (time, TAB, level
    // tag, TAB, message); empty when that line is a "Source:" trace line or
    // the text has no line feed.
    static QString StatusOfText(const QString& reportText);
    // The status of the report file `path` (Windows-1252); fails with the
    // platform's file error when it cannot be read.
    static QString Status(const QString& path);
};

} // namespace pivaro
