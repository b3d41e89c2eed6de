#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <memory>

namespace pivaro {

// A decimal pattern of the producer: "0.0", "0.##", "0.###" or "0.####".
struct NumPattern
{
    int decimals;  // digits after the point at most
    int mandatory; // of which never dropped
};

constexpr NumPattern kPattern0_0{1, 1};
constexpr NumPattern kPattern0_00{2, 0};
constexpr NumPattern kPattern0_000{3, 0};
constexpr NumPattern kPattern0_0000{4, 0};

// The UTF-8 text of a piece of a PES document, written in place: values are
// escaped and encoded straight into the bytes, numbers and dates written as
// digits, so an element is never a string of its own. Element and attribute
// names come as their UTF-8 bytes and are written as they are.
class XmlText
{
public:
    // "<name>" and a line feed: the start of a container.
    void Start(QByteArrayView name);
    // "</name>", without line break: the end of a container.
    void End(QByteArrayView name);
    // Markup as it stands ("\n", "<InfoTiers>").
    void Raw(QByteArrayView markup);
    // <element attribute="escaped value"/>
    void Tag(QByteArrayView element, QByteArrayView attribute, QStringView value);
    // The value element <element V="value"/>, then `lineEnd`.
    void Value(QByteArrayView element, QStringView value, QByteArrayView lineEnd = "\n");
    // Returns the digits as written, valid until the next write.
    QByteArrayView Number(QByteArrayView element, double value, NumPattern pattern);
    // The "####" pattern: decimal digits, nothing for 0.
    void Integer(QByteArrayView element, qint64 value);
    // The integer in decimal, "0" included.
    void PlainInteger(QByteArrayView element, qint64 value);
    // "yyyy-mm-dd"; a date that is not set gives the zero date 1899-12-30.
    void Date(QByteArrayView element, const QDateTime& date);

    // Bytes of another XmlText.
    void Append(QByteArrayView bytes);
    // The text as UTF-8; a lone half of a surrogate pair becomes U+FFFD.
    void Utf8(QStringView text);
    // The text with the entities for & > < ' " ; what XML 1.0 forbids becomes a blank.
    void Escaped(QStringView text);

    QByteArrayView Bytes() const { return QByteArrayView(data_.get(), size_); }
    // Empties the text and keeps its buffer for the next piece.
    void Clear() { size_ = 0; }

private:
    // Room for `size` more bytes: where they go.
    char* Room(qsizetype size);
    void Done(char* end) { size_ = end - data_.get(); }
    // A value element and its line end; `writeValue` writes the value in at most `valueSize` bytes.
    template <class WriteValue>
    void ValueElement(QByteArrayView element, QByteArrayView lineEnd, qsizetype valueSize, WriteValue writeValue);

    std::unique_ptr<char[]> data_;
    qsizetype size_ = 0;
    qsizetype capacity_ = 0;
};

// The text primitives, one value at a time.
namespace PesXmlText {

// `pattern` is "0.0", "0.##", "0.###" or "0.####" ('.' separator, halves away
// from zero on the number as it reads in decimal); fails with 5 for another.
// A value that is not finite gives "0".
QString FormatNumFix(double value, const QString& pattern);
QByteArray AToUTF8(const QString& text);
QString EscapeXML(const QString& text);
QString BuildTagXML(const QString& elementName, const QString& attributeName, const QString& value);
// The "####" pattern: decimal digits, 0 gives the empty text.
QString FormatInteger(qint64 value);
QString FormatDate(const QDateTime& date);

} // namespace PesXmlText

} // namespace pivaro
