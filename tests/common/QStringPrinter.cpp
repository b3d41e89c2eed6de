/*
 * gtest finds these overloads by argument-dependent lookup, hence Qt's own namespace.
 */
#include "common/QStringPrinter.h"

QT_BEGIN_NAMESPACE
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
void PrintTo(QChar c, std::ostream* os) { PrintTo(QString(c), os); }
QT_END_NAMESPACE
