#pragma once
#include <QString>

namespace pivaro {

// The status of a run report: the message of its last log line (time, TAB,
// level tag, TAB, message), empty when the last line is a "Source:" trace line
// or the text has no line feed.
QString ReportStatusOfText(const QString& reportText);

// The status of the report file `file` (Windows-1252); fails with the
// platform's file error when it cannot be read.
QString GetReportStatus(const QString& file);

} // namespace pivaro
