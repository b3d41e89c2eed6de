#include "csv/CsvFields.h"

#include "base/LibErrors.h"
#include "base/Windows1252.h"

#include <QStringDecoder>
#include <QtEndian>
#include <cstring>

namespace pivaro {

bool CsvFields::Assign(QByteArrayView bytes, QStringView separator, CsvDialect::Encoding encoding)
{
    bool decoded = true;
    if (encoding == CsvDialect::Encoding::Utf8) {
        QStringDecoder decoder(QStringConverter::Utf8,
                               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        line_.resize(bytes.size());
        const QChar* end = decoder.appendToBuffer(line_.data(), bytes);
        line_.truncate(end - line_.constData());
        decoded = !decoder.hasError();
    } else {
        Windows1252::Decode(bytes, line_);
    }
    separatorSize_ = separator.size();
    bounds_.clear();
    bounds_.push_back(0);
    if (line_.isEmpty())
        return decoded;
    // In the bytes while a byte is a character: always in Windows-1252, in UTF-8 when the line is ASCII.
    if (separatorSize_ == 1 && separator.front().unicode() < 0x80 && line_.size() == bytes.size())
        SplitBytes(bytes, static_cast<char>(separator.front().unicode()));
    else if (separatorSize_ > 0) {
        const QStringView text(line_);
        for (qsizetype i = text.indexOf(separator); i >= 0; i = text.indexOf(separator, i + separatorSize_))
            bounds_.push_back(i + separatorSize_);
    }
    bounds_.push_back(line_.size() + separatorSize_);
    return decoded;
}

// An ASCII separator is the same byte in the file, and a byte is a character:
// the separators are found in the bytes, eight at a time.
void CsvFields::SplitBytes(QByteArrayView bytes, char cut)
{
    constexpr quint64 kOnes = 0x0101010101010101ULL;
    constexpr quint64 kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    const quint64 pattern = kOnes * static_cast<unsigned char>(cut);
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    for (; i + 8 <= size; i += 8) {
        const quint64 x = qFromLittleEndian<quint64>(data + i) ^ pattern;
        // The high bit of each byte of x that is zero, exactly (no borrow between bytes).
        quint64 zeros = ~(((x & kLow7) + kLow7) | x | kLow7);
        while (zeros != 0) {
            bounds_.push_back(i + qCountTrailingZeroBits(zeros) / 8 + 1);
            zeros &= zeros - 1;
        }
    }
    for (; i < size; ++i) {
        if (data[i] == cut)
            bounds_.push_back(i + 1);
    }
}

bool CsvFields::FieldBytes(QByteArrayView bytes, char separator, qsizetype index, QByteArrayView& field)
{
    // An empty line has no field, as Assign cuts it.
    if (bytes.isEmpty() || index < 0)
        return false;
    // Byte by byte: the fields are short, a library search for each costs more than it saves.
    const char* begin = bytes.data();
    const char* const end = begin + bytes.size();
    for (qsizetype left = index; left > 0; ++begin) {
        if (begin == end)
            return false;
        if (*begin == separator)
            --left;
    }
    const char* cut = begin;
    while (cut != end && *cut != separator)
        ++cut;
    field = QByteArrayView(begin, cut - begin);
    return true;
}

void CsvFields::RaiseBeyondLastField() { RaisePlatformError(PlatformError::SubscriptOutOfRange); }

QStringList CsvFields::ToStringList() const
{
    QStringList fields;
    fields.reserve(Count());
    for (qsizetype i = 0; i < Count(); ++i)
        fields.append(At(i).toString());
    return fields;
}

} // namespace pivaro
