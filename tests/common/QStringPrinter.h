#pragma once
#include <QString>
#include <ostream>

// Lets gtest print QStrings in failure messages, as UTF-8 between quotes.
QT_BEGIN_NAMESPACE
void PrintTo(const QString& text, std::ostream* os);
void PrintTo(QChar c, std::ostream* os);
QT_END_NAMESPACE
