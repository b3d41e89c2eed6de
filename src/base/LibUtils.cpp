/*
 * Parses decimal numbers, fetches fields with a bounds check and prepares text for sorting. The
 * number parser works on powers of ten from a table filled once during static initialisation, with
 * std::pow for exponents outside it. Bad input yields no value but raises an error: a program
 * error for malformed text, a platform error for overflow or a bad index. FrenchLess orders by the
 * keys SearchKey builds, so changing the key changes the sort order.
 */
#include "base/LibUtils.h"

#include "base/LibErrors.h"

#include <array>
#include <cmath>

namespace pivaro::LibUtils {

namespace {

[[noreturn]] void RaiseBadNumber() { RaiseProgramError(ErrorNumber::BadNumberFormat); }

// The powers of ten a statement's numbers need, computed once as std::pow gives them.
constexpr int kTabledPowers = 64;
const std::array<double, 2 * kTabledPowers + 1> kPowersOfTen = [] {
    std::array<double, 2 * kTabledPowers + 1> powers{};
    for (int p = -kTabledPowers; p <= kTabledPowers; ++p)
        powers[static_cast<std::size_t>(p + kTabledPowers)] = std::pow(10.0, p);
    return powers;
}();

// A power of ten, or a sum, too large for a double is an overflow, as the platform reports it.
double PowerOfTen(int exponent)
{
    // The index is shifted by 64: exponent -64 sits at 0, exponent 64 at 128.
    if (exponent >= -kTabledPowers && exponent <= kTabledPowers)
        return kPowersOfTen[static_cast<std::size_t>(exponent + kTabledPowers)];
    const double power = std::pow(10.0, exponent);
    if (!std::isfinite(power))
        RaisePlatformError(PlatformError::Overflow);
    return power;
}

} // namespace

double StrToDbl(QStringView text, QStringView separator)
{
    Step step("LibUtils.StrToDbl");
    return WithTrace(step, [&] {
        step = 20; double result = 0.0;
        step = 30; int p = 0;
        step = 40; bool separatorSeen = false;
        step = 50;
        if (text.isEmpty()) {
            step = 60; RaiseBadNumber();
        }
        step = 80;
        // With separator ',' the text "12,5" gives 5, then 0.5 at the comma, 2.5 and 12.5.
        for (qsizetype i = text.size() - 1; i >= 0; --i) {
            step = 90; const QChar c = text.at(i);
            step = 100;
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
                step = 110; result = (c.unicode() - u'0') * PowerOfTen(p) + result;
                // A finite power can still overflow here: 9 times 1e308 is infinite.
                if (!std::isfinite(result))
                    RaisePlatformError(PlatformError::Overflow);
                step = 120; ++p;
                continue;
            }
            step = 130;
            if (separator.size() == 1 && c == separator.at(0)) {
                step = 140;
                if (separatorSeen) {
                    step = 150; RaiseBadNumber();
                }
                step = 160; separatorSeen = true;
                // The digits so far were the fraction: scale them by their count, then restart p
                // for the units.
                step = 170; result = PowerOfTen(-p) * result;
                step = 180; p = 0;
                continue;
            }
            step = 200;
            // Read last, the sign negates the complete value; " -5" fails, as its sign is not the
            // first character.
            if (c == QLatin1Char('-') && i == 0) {
                step = 210; result = -result;
                continue;
            }
            step = 220;
            // Spaces are skipped anywhere, so "1 234" is 1234 and spaces alone give 0.
            if (c != QLatin1Char(' ')) {
                step = 230; RaiseBadNumber();
            }
        }
        step = 260; return result;
    });
}

const QString& Field(const QStringList& fields, qsizetype index)
{
    // The reference returned points into the list, so the list must outlive it.
    if (index < 0 || index >= fields.size())
        RaisePlatformError(PlatformError::SubscriptOutOfRange);
    return fields.at(index);
}

QString SearchKey(const QString& text)
{
    QString key;
    key.reserve(text.size());
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        // Canonical decomposition splits accents off but leaves ligatures whole, so they are
        // replaced by hand.
        if (c == QChar(0x0153) || c == QChar(0x0152))
            key += QStringLiteral("oe");
        else if (c == QChar(0x00E6) || c == QChar(0x00C6))
            key += QStringLiteral("ae");
        else if (c == QChar(0x2019)) // the typographic apostrophe, as typed
            key += QLatin1Char('\'');
        else
            key += c;
    }
    return key.toCaseFolded();
}

bool FrenchLess(const QString& a, const QString& b)
{
    const int byKey = QString::compare(SearchKey(a), SearchKey(b));
    // Different spellings with equal keys still get a fixed order.
    return byKey != 0 ? byKey < 0 : a < b;
}

QString TrimBlanks(const QString& text)
{
    const QChar blank = QLatin1Char(' ');
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == blank)
        ++first;
    while (last > first && text.at(last - 1) == blank)
        --last;
    return text.mid(first, last - first);
}

} // namespace pivaro::LibUtils
