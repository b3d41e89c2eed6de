#pragma once
#include <QString>
#include <QStringList>

namespace pivaro {

// The line end of every text the program writes for its users (reports, traces).
inline const QString kCrLf = QStringLiteral("\r\n");

} // namespace pivaro

namespace pivaro::LibUtils {

// Decimal number with the given separator, read right to left; fails with 516.
double StrToDbl(const QString& text, const QString& separator);

// Field `index` of a parsed line; fails with 9 beyond the last field.
const QString& Field(const QStringList& fields, qsizetype index);

// `text` without the blanks at its ends: spaces only, not tabs nor other white space.
QString TrimBlanks(const QString& text);

} // namespace pivaro::LibUtils
