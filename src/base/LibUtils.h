#pragma once
#include <QString>
#include <QStringList>
#include <QStringView>

namespace pivaro {

// The line end of every text the program writes for its users (reports, traces).
inline const QString kCrLf = QStringLiteral("\r\n");

} // namespace pivaro

namespace pivaro::LibUtils {

// Decimal number with the given separator, read right to left; fails with 516.
double StrToDbl(QStringView text, QStringView separator);

// Field `index` of a parsed line; fails with 9 beyond the last field.
const QString& Field(const QStringList& fields, qsizetype index);

// `text` without the blanks at its ends: spaces only, not tabs nor other white space.
QString TrimBlanks(const QString& text);

// The form of `text` that names are sorted and searched by: letter case and
// accents ignored ("Électricité" and "electricite" are one), the ligatures
// of French written out (œ as oe, æ as ae), the typographic apostrophe as typed.
QString SearchKey(const QString& text);
// True when `a` comes before `b` in French order: by their search keys, then as written.
bool FrenchLess(const QString& a, const QString& b);

} // namespace pivaro::LibUtils
