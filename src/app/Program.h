#pragma once
#include <QString>
#include <QStringList>

namespace pivaro::Program {

// The run mode, written by Main only: 0 main menu, 1 administration started
// with /a, 2 batch conversion.
extern qint16 RunMode;

// Exit codes of a console run.
constexpr int ExitSuccess = 0;      // every listed file converted, or none to convert
constexpr int ExitFilesFailed = 1;  // some file failed, or a fatal error ended the run
constexpr int ExitShownMessage = 2; // usage, missing folder or database, any error shown

// The program's entry. `arguments` are the program's arguments without its
// name; on Windows the raw command line is read instead.
int Main(const QStringList& arguments);

// The batch conversion of `csvPath`; true when every listed file was converted.
bool Convert(const QString& csvPath);

} // namespace pivaro::Program
