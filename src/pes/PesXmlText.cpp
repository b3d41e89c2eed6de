#include "pes/PesXmlText.h"

#include "base/DecimalRounding.h"
#include "base/LibErrors.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pivaro {

namespace {

// Room for any number or date this file writes.
using Digits = std::array<char, 48>;

constexpr std::array<double, 5> kScales = {1, 10, 100, 1000, 10000};
constexpr std::array<quint64, 5> kWholeScales = {1, 10, 100, 1000, 10000};

// Writes the decimal digits of `value` ending at `end`; returns where they start.
char* UnsignedDigits(quint64 value, char* end)
{
    do {
        *--end = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return end;
}

// `value` in decimal into `out`, "-" in front of a negative one; returns the length.
qsizetype IntegerDigits(qint64 value, char* out)
{
    char buffer[24];
    char* end = buffer + sizeof buffer;
    const quint64 magnitude = value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
    char* begin = UnsignedDigits(magnitude, end);
    if (value < 0)
        *--begin = '-';
    std::copy(begin, end, out);
    return end - begin;
}

// The digits of a number with a pattern, as FormatNumFix gives them.
class NumberDigits
{
public:
    NumberDigits(double value, NumPattern pattern)
    {
        // Infinity or NaN cannot come from a statement; "0" keeps the file valid.
        if (!std::isfinite(value))
            value = 0;
        char* p = digits_;
        if (value < 0)
            *p++ = '-';
        const qsizetype sign = p - digits_;
        if (const char* end = FastMagnitude(std::fabs(value), pattern.decimals, p)) {
            text_ = QByteArrayView(digits_, DropZeros(p, end, pattern) - digits_);
        } else {
            slow_ =
                QByteArray(digits_, sign)
                + DecimalRounding::RoundedDigits(std::fabs(value), pattern.decimals, DecimalRounding::Tie::AwayFromZero)
                      .toLatin1();
            const char* start = slow_.constData() + sign;
            text_ = QByteArrayView(slow_.constData(),
                                   DropZeros(start, slow_.constData() + slow_.size(), pattern) - slow_.constData());
        }
    }
    QByteArrayView Text() const { return text_; }

private:
    // |value| rounded to `decimals` places as DecimalRounding::RoundedDigits
    // writes it with halves away from zero, into `out`; nullptr when it cannot
    // tell. Most amounts lie far from a half once scaled: for them the nearest
    // whole number of the scaled double is the answer, with a margin that covers
    // the double's error and the 15 significant digits on which RoundedDigits decides.
    static char* FastMagnitude(double magnitude, int decimals, char* out)
    {
        if (decimals >= static_cast<int>(kScales.size()))
            return nullptr;
        const double scaled = magnitude * kScales[static_cast<std::size_t>(decimals)];
        if (!(scaled < 4.0e15))
            return nullptr;
        // Exact below 2^52: the whole part, and what is left of the scaled double.
        const auto lower = static_cast<quint64>(scaled);
        const double fraction = scaled - static_cast<double>(lower);
        if (std::fabs(fraction - 0.5) <= scaled * 1e-14)
            return nullptr;
        const quint64 units = lower + (fraction > 0.5 ? 1 : 0);
        const quint64 scale = kWholeScales[static_cast<std::size_t>(decimals)];
        char whole[24];
        char* const wholeEnd = whole + sizeof whole;
        for (const char* digit = UnsignedDigits(units / scale, wholeEnd); digit < wholeEnd; ++digit)
            *out++ = *digit;
        if (decimals > 0) {
            *out++ = '.';
            quint64 decimalDigits = units % scale;
            for (int i = decimals - 1; i >= 0; --i) {
                out[i] = static_cast<char>('0' + decimalDigits % 10);
                decimalDigits /= 10;
            }
            out += decimals;
        }
        return out;
    }

    // The optional decimals' zeros at the end, then a point left alone, go: the new end.
    static const char* DropZeros(const char* begin, const char* end, NumPattern pattern)
    {
        for (int dropped = 0; dropped < pattern.decimals - pattern.mandatory && end[-1] == '0'; ++dropped)
            --end;
        if (end > begin && end[-1] == '.')
            --end;
        return end;
    }

    char digits_[40];
    QByteArray slow_;
    QByteArrayView text_;
};

// "yyyy-mm-dd" into `out`; returns the length.
qsizetype DateDigits(const QDateTime& date, char* out)
{
    const QDate day = date.date();
    if (!day.isValid()) {
        static constexpr char kZeroDate[] = "1899-12-30";
        std::copy(kZeroDate, kZeroDate + 10, out);
        return 10;
    }
    int year = 0;
    int month = 0;
    int dayOfMonth = 0;
    day.getDate(&year, &month, &dayOfMonth);
    if (year < 0 || year > 9999) {
        const QString text = QStringLiteral("%1-%2-%3")
                                 .arg(year, 4, 10, QLatin1Char('0'))
                                 .arg(month, 2, 10, QLatin1Char('0'))
                                 .arg(dayOfMonth, 2, 10, QLatin1Char('0'));
        for (qsizetype i = 0; i < text.size(); ++i)
            out[i] = static_cast<char>(text.at(i).unicode());
        return text.size();
    }
    const auto twoDigits = [out](int at, int value) {
        out[at] = static_cast<char>('0' + value / 10);
        out[at + 1] = static_cast<char>('0' + value % 10);
    };
    twoDigits(0, year / 100);
    twoDigits(2, year % 100);
    out[4] = '-';
    twoDigits(5, month);
    out[7] = '-';
    twoDigits(8, dayOfMonth);
    return 10;
}

bool IsForbiddenInXml(char32_t c)
{
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF;
}

// The ASCII characters that a value keeps as they are.
constexpr std::array<bool, 128> kPlainAscii = [] {
    std::array<bool, 128> plain{};
    for (int c = 0x20; c < 0x80; ++c)
        plain[static_cast<std::size_t>(c)] = c != '&' && c != '<' && c != '>' && c != '\'' && c != '"';
    plain['\t'] = plain['\n'] = plain['\r'] = true;
    return plain;
}();

// UTF-8 of one character; returns past the last byte written.
char* EncodeUtf8(char32_t c, char* p)
{
    if (c < 0x80) {
        *p++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *p++ = static_cast<char>(0xC0 | (c >> 6));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *p++ = static_cast<char>(0xE0 | (c >> 12));
        *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *p++ = static_cast<char>(0xF0 | (c >> 18));
        *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return p;
}

// The character at `i` (a pair counts as one and moves `i` on), or -1 for a lone half.
qint32 CodePoint(QStringView text, qsizetype& i)
{
    const char16_t c = text[i].unicode();
    if (!QChar::isSurrogate(c))
        return c;
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
        return static_cast<qint32>(QChar::surrogateToUcs4(c, text[++i].unicode()));
    return -1;
}

// At most three bytes for each UTF-16 code unit.
char* WriteUtf8(QStringView text, char* p)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            *p++ = static_cast<char>(u);
            continue;
        }
        const qint32 c = CodePoint(text, i);
        p = EncodeUtf8(c < 0 ? char32_t(0xFFFD) : static_cast<char32_t>(c), p);
    }
    return p;
}

// At most six bytes (an entity) for each UTF-16 code unit.
char* WriteEscaped(QStringView text, char* p)
{
    const auto put = [&p](const char* entity, qsizetype size) {
        std::copy(entity, entity + size, p);
        p += size;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80 && kPlainAscii[u]) {
            *p++ = static_cast<char>(u);
            continue;
        }
        switch (u) {
            case u'&': put("&amp;", 5); continue;
            case u'>': put("&gt;", 4); continue;
            case u'<': put("&lt;", 4); continue;
            case u'\'': put("&apos;", 6); continue;
            case u'"': put("&quot;", 6); continue;
            default: break;
        }
        const qint32 c = CodePoint(text, i);
        // Not a character of XML 1.0 (or half of a pair cut by truncation):
        // a blank keeps the file well-formed.
        if (c < 0 || IsForbiddenInXml(static_cast<char32_t>(c)))
            *p++ = ' ';
        else
            p = EncodeUtf8(static_cast<char32_t>(c), p);
    }
    return p;
}

constexpr QByteArrayView kLf = "\n";

// Short runs of bytes (names, digits): a loop, not a library call.
char* CopyBytes(QByteArrayView bytes, char* p)
{
    for (const char c : bytes)
        *p++ = c;
    return p;
}

} // namespace

char* XmlText::Room(qsizetype size)
{
    if (capacity_ - size_ < size) {
        const qsizetype capacity = std::max<qsizetype>({capacity_ * 2, size_ + size, 4096});
        auto data = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(capacity));
        std::copy(data_.get(), data_.get() + size_, data.get());
        data_ = std::move(data);
        capacity_ = capacity;
    }
    return data_.get() + size_;
}

void XmlText::Raw(QByteArrayView markup) { Append(markup); }

void XmlText::Append(QByteArrayView bytes) { Done(std::copy(bytes.begin(), bytes.end(), Room(bytes.size()))); }

void XmlText::Utf8(QStringView text) { Done(WriteUtf8(text, Room(3 * text.size()))); }

void XmlText::Escaped(QStringView text) { Done(WriteEscaped(text, Room(6 * text.size()))); }

void XmlText::Start(QByteArrayView name)
{
    char* p = Room(name.size() + 3);
    *p++ = '<';
    p = std::copy(name.begin(), name.end(), p);
    *p++ = '>';
    *p++ = '\n';
    Done(p);
}

void XmlText::End(QByteArrayView name)
{
    char* p = Room(name.size() + 3);
    *p++ = '<';
    *p++ = '/';
    p = std::copy(name.begin(), name.end(), p);
    *p++ = '>';
    Done(p);
}

void XmlText::Tag(QByteArrayView element, QByteArrayView attribute, QStringView value)
{
    char* p = Room(element.size() + attribute.size() + 6 * value.size() + 7);
    *p++ = '<';
    p = std::copy(element.begin(), element.end(), p);
    *p++ = ' ';
    p = std::copy(attribute.begin(), attribute.end(), p);
    *p++ = '=';
    *p++ = '"';
    p = WriteEscaped(value, p);
    *p++ = '"';
    *p++ = '/';
    *p++ = '>';
    Done(p);
}

template <class WriteValue>
void XmlText::ValueElement(QByteArrayView element, QByteArrayView lineEnd, qsizetype valueSize, WriteValue writeValue)
{
    char* p = Room(element.size() + valueSize + lineEnd.size() + 8);
    *p++ = '<';
    p = CopyBytes(element, p);
    for (const char c : {' ', 'V', '=', '"'})
        *p++ = c;
    p = writeValue(p);
    for (const char c : {'"', '/', '>'})
        *p++ = c;
    Done(CopyBytes(lineEnd, p));
}

void XmlText::Value(QByteArrayView element, QStringView value, QByteArrayView lineEnd)
{
    ValueElement(element, lineEnd, 6 * value.size(), [&](char* p) { return WriteEscaped(value, p); });
}

QByteArrayView XmlText::Number(QByteArrayView element, double value, NumPattern pattern)
{
    const NumberDigits digits(value, pattern);
    const QByteArrayView text = digits.Text();
    const char* written = nullptr;
    ValueElement(element, kLf, text.size(), [&](char* p) {
        written = p;
        return CopyBytes(text, p);
    });
    return QByteArrayView(written, text.size());
}

void XmlText::Integer(QByteArrayView element, qint64 value)
{
    ValueElement(element, kLf, 24, [&](char* p) { return value == 0 ? p : p + IntegerDigits(value, p); });
}

void XmlText::PlainInteger(QByteArrayView element, qint64 value)
{
    ValueElement(element, kLf, 24, [&](char* p) { return p + IntegerDigits(value, p); });
}

void XmlText::Date(QByteArrayView element, const QDateTime& date)
{
    ValueElement(element, kLf, 48, [&](char* p) { return p + DateDigits(date, p); });
}

namespace PesXmlText {

QString FormatNumFix(double value, const QString& pattern)
{
    Step step("PESXmlProducer.FormatNumFix");
    return WithTrace(step, [&] {
        // "0", then optionally "." with mandatory '0' decimals and optional '#' ones.
        step = 10; const QStringView view(pattern);
        const qsizetype point = view.indexOf(QLatin1Char('.'));
        const QStringView decimalsPattern = point < 0 ? QStringView() : view.mid(point + 1);
        const qsizetype decimals = decimalsPattern.size();
        const qsizetype mandatory = decimalsPattern.count(QLatin1Char('0'));
        const bool wellFormed = view.left(point < 0 ? view.size() : point) == QLatin1String("0")
                                && decimalsPattern.lastIndexOf(QLatin1Char('0')) == mandatory - 1
                                && decimalsPattern.count(QLatin1Char('#')) == decimals - mandatory;
        if (!wellFormed)
            RaisePlatformError(PlatformError::InvalidCall);
        step = 20; const NumberDigits digits(value, {static_cast<int>(decimals), static_cast<int>(mandatory)});
        return QString::fromLatin1(digits.Text());
    });
}

QByteArray AToUTF8(const QString& text)
{
    Step step("PESXmlProducer.AToUTF8");
    return WithTrace(step, [&] {
        step = 10; XmlText utf8;
        utf8.Utf8(text);
        return utf8.Bytes().toByteArray();
    });
}

QString EscapeXML(const QString& text)
{
    XmlText escaped;
    escaped.Escaped(text);
    return QString::fromUtf8(escaped.Bytes());
}

QString BuildTagXML(const QString& elementName, const QString& attributeName, const QString& value)
{
    XmlText tag;
    tag.Tag(elementName.toUtf8(), attributeName.toUtf8(), value);
    return QString::fromUtf8(tag.Bytes());
}

QString FormatInteger(qint64 value)
{
    Digits digits;
    return value == 0 ? QString() : QString::fromLatin1(digits.data(), IntegerDigits(value, digits.data()));
}

QString FormatDate(const QDateTime& date)
{
    Digits digits;
    return QString::fromLatin1(digits.data(), DateDigits(date, digits.data()));
}

} // namespace PesXmlText

} // namespace pivaro
