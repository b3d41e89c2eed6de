#include "app/DecimalRounding.h"

#include <QByteArray>
#include <cmath>

namespace pivaro::DecimalRounding {

namespace {

constexpr int kSignificantDigits = 15;

// Digits of |value| with 15 significant digits, and how many of them stand
// before the decimal point (may be 0 or negative for small values).
struct DecimalForm
{
    QByteArray digits;
    int pointPos = 0;
};

DecimalForm ToDecimalForm(double magnitude)
{
    // Correctly rounded from the exact binary value, and free of the C locale
    // (which a Qt program takes from the environment).
    const QByteArray text = QByteArray::number(magnitude, 'e', kSignificantDigits - 1);
    const qsizetype e = text.indexOf('e');
    DecimalForm form;
    form.digits = text.left(e);
    form.digits.remove(1, 1); // the point after the first digit
    form.pointPos = text.mid(e + 1).toInt() + 1;
    return form;
}

bool RoundsUp(const QByteArray& digits, qsizetype keep, Tie tie)
{
    const char next = digits.at(keep);
    if (next != '5')
        return next > '5';
    for (qsizetype i = keep + 1; i < digits.size(); ++i) {
        if (digits.at(i) != '0')
            return true;
    }
    if (tie == Tie::AwayFromZero)
        return true;
    const int lastKept = keep > 0 ? digits.at(keep - 1) - '0' : 0;
    return lastKept % 2 == 1;
}

} // namespace

QString RoundedDigits(double value, int decimals, Tie tie)
{
    if (decimals < 0)
        decimals = 0;
    if (!std::isfinite(value))
        value = 0.0;

    DecimalForm form = ToDecimalForm(std::fabs(value));
    if (form.pointPos < 0) {
        form.digits.prepend(QByteArray(-form.pointPos, '0'));
        form.pointPos = 0;
    }
    const qsizetype keep = form.pointPos + decimals;
    if (form.digits.size() < keep + 1)
        form.digits.append(QByteArray(keep + 1 - form.digits.size(), '0'));

    QByteArray kept = form.digits.left(keep);
    if (RoundsUp(form.digits, keep, tie)) {
        qsizetype i = kept.size() - 1;
        while (i >= 0 && kept.at(i) == '9')
            kept[i--] = '0';
        if (i >= 0)
            ++kept[i];
        else
            kept.prepend('1');
    }

    QByteArray integerPart = kept.left(kept.size() - decimals);
    while (integerPart.size() > 1 && integerPart.at(0) == '0')
        integerPart.remove(0, 1);
    if (integerPart.isEmpty())
        integerPart = "0";

    QString text = QString::fromLatin1(integerPart);
    if (decimals > 0)
        text += QLatin1Char('.') + QString::fromLatin1(kept.right(decimals));
    if (std::signbit(value) && value != 0.0)
        text.prepend(QLatin1Char('-'));
    return text;
}

double Round(double value, int decimals, Tie tie)
{
    return RoundedDigits(value, decimals, tie).toDouble();
}

} // namespace pivaro::DecimalRounding
