/*
 * Turns text into UTC date-times and raises a type mismatch for whatever is not a date. CDate
 * tries a fixed-position read first, then two regular expressions; FromYyyymmdd slices by
 * position. Both end in Combine, where the calendar and clock ranges are checked.
 */
#include "base/LibDates.h"

#include "base/LibErrors.h"

#include <QRegularExpression>

namespace pivaro::LibDates {

namespace {

[[noreturn]] void NotADate() { RaisePlatformError(PlatformError::TypeMismatch); }

// A whole number made of ASCII digits only (no sign, no blank).
int WholeNumber(QStringView text)
{
    if (text.isEmpty())
        NotADate();
    int value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            NotADate();
        // There is no overflow check: the pieces passed in have four characters at most.
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

QDateTime Combine(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // The patterns check only the shape, so 31/02/2024 or an hour of 24 is caught here.
    if (!date.isValid() || !time.isValid())
        NotADate();
    return QDateTime(date, time, Qt::UTC);
}

// The optional time after the date: nothing, or blanks then hh:mm[:ss].
QString TimePattern() { return QStringLiteral("(?: +([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?)?$"); }

// Two ASCII digits at `at`, or -1.
int TwoDigits(QStringView text, qsizetype at)
{
    const char16_t tens = text[at].unicode();
    const char16_t units = text[at + 1].unicode();
    if (tens < u'0' || tens > u'9' || units < u'0' || units > u'9')
        return -1;
    return (tens - u'0') * 10 + (units - u'0');
}

} // namespace

QDateTime CDate(QStringView text)
{
    // dd/mm/yyyy, the form of every date of a statement, read without the patterns below.
    if (text.size() == 10 && text[2] == u'/' && text[5] == u'/') {
        const int day = TwoDigits(text, 0);
        const int month = TwoDigits(text, 3);
        const int century = TwoDigits(text, 6);
        const int year = TwoDigits(text, 8);
        // A non-digit falls through instead of failing: " 1/02/2024" also has ten characters with
        // slashes in these places, and the trimmed pattern match below reads it.
        if (day >= 0 && month >= 0 && century >= 0 && year >= 0)
            return Combine(century * 100 + year, month, day);
    }
    // The \2 makes the second separator repeat the first, so "01/02-2024" does not match.
    static const QRegularExpression dayFirst(QStringLiteral("^([0-9]{1,2})([/.-])([0-9]{1,2})\\2([0-9]{4}|[0-9]{2})")
                                             + TimePattern());
    static const QRegularExpression isoDate(QStringLiteral("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})") + TimePattern());
    const QString trimmed = text.trimmed().toString();
    int year = 0, month = 0, day = 0;
    int firstTimeGroup = 0;
    QRegularExpressionMatch m = dayFirst.match(trimmed);
    if (m.hasMatch()) {
        day = m.captured(1).toInt();
        month = m.captured(3).toInt();
        const QString y = m.captured(4);
        year = y.toInt();
        // 29 becomes 2029 and 30 becomes 1930.
        if (y.size() == 2)
            year += year < 30 ? 2000 : 1900;
        // The captured separator takes a group of its own here, so the time starts one group later
        // than in the ISO pattern.
        firstTimeGroup = 5;
    } else {
        m = isoDate.match(trimmed);
        if (!m.hasMatch())
            NotADate();
        year = m.captured(1).toInt();
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
        firstTimeGroup = 4;
    }
    // Time groups that did not take part capture empty text, which toInt reads as 0: a date alone
    // means midnight.
    return Combine(year, month, day, m.captured(firstTimeGroup).toInt(), m.captured(firstTimeGroup + 1).toInt(),
                   m.captured(firstTimeGroup + 2).toInt());
}

QDateTime FromYyyymmdd(QStringView text)
{
    // Eight characters are the least for which the year, month and day slices do not overlap.
    if (text.size() < 8)
        NotADate();
    return Combine(WholeNumber(text.left(4)), WholeNumber(text.mid(4, 2)), WholeNumber(text.right(2)));
}

} // namespace pivaro::LibDates
