#pragma once
#include <QDateTime>
#include <QString>
#include <QStringView>

// Dates as the card statements write them. A text that is not such a date, or
// names a day that does not exist, fails with the platform error 13. The
// dates are dates of the calendar, not instants: they are made in UTC, which
// spares the time zone lookup of a local time for every date of a statement.
namespace pivaro::LibDates {

// The regional (French) form: d/m/yyyy or dd/mm/yyyy with "/", "-" or "."
// between the parts, a two-digit year meaning 1930-2029, an optional time
// hh:mm[:ss] after a blank; yyyy-mm-dd is read as well.
QDateTime CDate(QStringView text);

// yyyymmdd: year = the first 4 characters, month = characters 5 and 6, day =
// the last 2 characters, each a whole number.
QDateTime FromYyyymmdd(QStringView text);

} // namespace pivaro::LibDates
