#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

namespace pivaro {

// An amount of money held exactly, in hundredths, as a PES file writes it
// with two decimals at most. A value or a sum beyond 64-bit hundredths is out
// of range, never wrong.
class Amount
{
public:
    Amount() = default;
    static Amount FromCents(qint64 cents);
    // Decimal text with a point: an optional "-", digits, at most two decimals
    // ("1196", "-10.8", "0.05"); anything else is out of range.
    static Amount FromDecimalText(QByteArrayView text);
    // A number to the cent as a PES file writes it: halves away from zero, as
    // the number reads in decimal. Not finite or too large: out of range.
    static Amount FromNumber(double value);

    bool InRange() const { return inRange_; }
    qint64 Cents() const { return cents_; }

    Amount& operator+=(const Amount& other);
    Amount& operator-=(const Amount& other);
    friend Amount operator-(Amount a, const Amount& b) { return a -= b; }
    friend Amount operator+(Amount a, const Amount& b) { return a += b; }
    bool operator==(const Amount&) const = default;

    // "1 196,00 €", "-10,80 €", with no-break spaces so that an amount never
    // wraps; the empty text when out of range.
    QString French() const;
    // The same as UTF-8, at the end of `out`.
    void AppendFrench(QByteArray& out) const;

private:
    qint64 cents_ = 0;
    bool inRange_ = true;
};

} // namespace pivaro
