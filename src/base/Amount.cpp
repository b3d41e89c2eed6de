/*
 * Keeps money as whole hundredths in a 64-bit integer, with a flag that drops once a value cannot
 * be held. Text is parsed digit by digit, and numbers take a quick arithmetic path or fall back to
 * that parser through decimal rounding. Sums check their bounds first, and the French text is
 * built from the integer alone, so no floating point enters after creation.
 */
#include "base/Amount.h"

#include "base/DecimalRounding.h"

#include <cmath>
#include <limits>

namespace pivaro {

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
constexpr char kNoBreakSpaceUtf8[] = "\xC2\xA0";

// magnitude * 10 + digit, false when it leaves the range.
bool Shift(qint64& magnitude, int digit)
{
    // Tested before multiplying, since signed overflow is undefined. With kMax ending in 807,
    // 922337203685477580 still accepts the digit 7 but refuses 8.
    if (magnitude > (kMax - digit) / 10)
        return false;
    magnitude = magnitude * 10 + digit;
    return true;
}

} // namespace

Amount Amount::FromCents(qint64 cents)
{
    Amount amount;
    amount.cents_ = cents;
    return amount;
}

// Digits before and after the point run into one magnitude, which is then padded to two decimals:
// "-10.8" gives 108, then 1080, then -1080 cents.
Amount Amount::FromDecimalText(QByteArrayView text)
{
    Amount invalid;
    invalid.inRange_ = false;
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text.front() == '-';
    if (negative)
        ++i;
    qint64 magnitude = 0;
    qsizetype wholeDigits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++wholeDigits)
        if (!Shift(magnitude, text[i] - '0'))
            return invalid;
    if (wholeDigits == 0)
        return invalid;
    int decimals = 0;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++decimals)
            if (decimals == 2 || !Shift(magnitude, text[i] - '0'))
                return invalid;
        if (decimals == 0)
            return invalid;
    }
    if (i != text.size())
        return invalid;
    for (; decimals < 2; ++decimals)
        if (!Shift(magnitude, 0))
            return invalid;
    // The magnitude never exceeds kMax, so its negation always fits.
    return FromCents(negative ? -magnitude : magnitude);
}

Amount Amount::FromNumber(double value)
{
    if (!std::isfinite(value)) {
        Amount invalid;
        invalid.inRange_ = false;
        return invalid;
    }
    // A statement's amounts have two decimals: their hundredfold lies next to a whole number.
    const double hundredfold = value * 100;
    const double whole = std::nearbyint(hundredfold);
    // Below 1e15 a double holds whole numbers exactly, so the cast is exact. 2.675 gives about
    // 267.5, too far from 268, and goes on to the decimal rounding, which gives "2.68".
    if (std::abs(whole) < 1e15 && std::abs(hundredfold - whole) < 1e-6)
        return FromCents(static_cast<qint64>(whole));
    return FromDecimalText(DecimalRounding::RoundedDigits(value, 2, DecimalRounding::Tie::AwayFromZero).toLatin1());
}

Amount& Amount::operator-=(const Amount& other)
{
    const qint64 b = other.cents_;
    // The bound is moved by b instead of computing the result, so the test itself cannot overflow,
    // even when b is kMin.
    if (!inRange_ || !other.inRange_ || (b < 0 && cents_ > kMax + b) || (b > 0 && cents_ < kMin + b)) {
        // Out of range is final: later sums keep it. The cents go back to 0 so that two such
        // amounts compare equal.
        inRange_ = false;
        cents_ = 0;
        return *this;
    }
    cents_ -= b;
    return *this;
}

Amount& Amount::operator+=(const Amount& other)
{
    const qint64 b = other.cents_;
    if (!inRange_ || !other.inRange_ || (b > 0 && cents_ > kMax - b) || (b < 0 && cents_ < kMin - b)) {
        inRange_ = false;
        cents_ = 0;
        return *this;
    }
    cents_ += b;
    return *this;
}

void Amount::AppendFrench(QByteArray& out) const
{
    if (!inRange_)
        return;
    // The magnitude of the smallest value does not fit a qint64: unsigned.
    const quint64 magnitude = cents_ < 0 ? 0 - static_cast<quint64>(cents_) : static_cast<quint64>(cents_);
    char digits[24];
    char* const end = digits + sizeof digits;
    char* begin = end;
    // The first test forces one digit when the whole part is zero: 5 cents read "0,05".
    for (quint64 whole = magnitude / 100; begin == end || whole != 0; whole /= 10)
        *--begin = static_cast<char>('0' + whole % 10);
    // Made in place and appended once: a summary writes three amounts per invoice.
    char text[64];
    char* p = text;
    const auto put = [&p](const char* bytes) {
        while (*bytes != '\0')
            *p++ = *bytes++;
    };
    if (cents_ < 0)
        *p++ = '-';
    for (const char* digit = begin; digit < end; ++digit) {
        // A space goes in wherever a multiple of three digits remains: 1196 is split before its
        // second digit.
        if (digit > begin && (end - digit) % 3 == 0)
            put(kNoBreakSpaceUtf8);
        *p++ = *digit;
    }
    *p++ = ',';
    *p++ = static_cast<char>('0' + magnitude % 100 / 10);
    *p++ = static_cast<char>('0' + magnitude % 10);
    put(kNoBreakSpaceUtf8);
    put("\xE2\x82\xAC"); // the euro sign
    out.append(text, p - text);
}

QString Amount::French() const
{
    QByteArray text;
    AppendFrench(text);
    return QString::fromUtf8(text);
}

} // namespace pivaro
