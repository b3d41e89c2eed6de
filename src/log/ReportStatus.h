#pragma once
#include <QByteArray>
#include <QString>

// The status that the list of conversion reports shows for a report: the
// message of its last line (time, TAB, level tag, TAB, message).
namespace pivaro::ReportStatus {

// The status of the report file `path`; fails with the platform's file error
// when it cannot be read.
QString GetReportStatus(const QString& path);

// The status of a report's contents (Windows-1252): the third TAB-separated
// field of the last complete line, empty when there is no complete line or
// the line has fewer than three fields. A last line cut short (a run that
// was stopped while writing) is not a line yet and is left out; a CR inside
// the line is shown as a blank.
QString StatusOf(const QByteArray& contents);

} // namespace pivaro::ReportStatus
