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

// True when `text` is empty once the spaces at both ends are removed (spaces only, not tabs).
bool IsBlank(const QString& text);

} // namespace pivaro::LibUtils
