// Amounts and dates as the statements write them: StrToDbl fails only with
// 516 (or 6 for a number beyond a double) and never gives a value that is not
// finite; a date is read or refused with 13, and a date read reads back the same.
#include "FuzzSupport.h"
#include "base/LibDates.h"
#include "base/LibUtils.h"

#include <cmath>

using namespace pivaro;

namespace {

void CheckDate(const QDateTime& date, const QString& text)
{
    if (!date.isValid())
        fuzz::Fail("a date read is not valid", text);
    const QString again = date.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    QDateTime reread;
    fuzz::EndsNormallyOrWith({}, [&] { reread = LibDates::CDate(again); });
    if (reread != date)
        fuzz::Fail("a date does not read back the same", text + QStringLiteral(" -> ") + again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // Statements arrive in Windows-1252; UTF-8 reaches every other character too.
    const QByteArray bytes = fuzz::Bytes(data + 1, size - 1);
    const QString text = (data[0] & 1) ? QString::fromUtf8(bytes) : Windows1252::Decode(bytes);
    const QString separator = (data[0] & 2) ? QStringLiteral(".") : QStringLiteral(",");

    double value = 0;
    if (fuzz::EndsNormallyOrWith({ErrorNumber::BadNumberFormat, PlatformError::Overflow},
                                 [&] { value = LibUtils::StrToDbl(text, separator); })
        && !std::isfinite(value))
        fuzz::Fail("StrToDbl gave a value that is not finite", text);

    QDateTime date;
    if (fuzz::EndsNormallyOrWith({PlatformError::TypeMismatch}, [&] { date = LibDates::CDate(text); }))
        CheckDate(date, text);
    if (fuzz::EndsNormallyOrWith({PlatformError::TypeMismatch}, [&] { date = LibDates::FromYyyymmdd(text); }))
        CheckDate(date, text);
    return 0;
}
