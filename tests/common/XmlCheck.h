#pragma once
#include <QString>

namespace pivaro::testing {

// What is wrong with the XML file `path`: empty when it is well-formed, else
// the reader's message with its line.
QString WellFormednessErrors(const QString& path);

// What is wrong with the XML file `path` against the XML schema `schema`:
// empty when it passes. Reads the part of XML Schema that the project's
// schemas use (named and inline types, sequence, choice, occurrences,
// attributes, string and date restrictions by pattern, length and
// enumeration) and reports any other construct rather than pass it over.
QString SchemaErrors(const QString& schema, const QString& path);

// Every XML file the tests write is well-formed and passes the project's
// schema; PIVARO_PES_XSD names a further schema to check it against by hand.
void ExpectValidPesFile(const QString& path);

} // namespace pivaro::testing
