#include "csv/CsvFields.h"

#include "base/LibErrors.h"
#include "base/Windows1252.h"

#include <QStringDecoder>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

#ifdef __SSE2__
namespace {

// Bytes read at a time, with the processor's vector instructions; a line's
// last bytes, and all of them on a processor without, one by one.
constexpr qsizetype kBlock = 16;

// One bit for each of the kBlock bytes at `data` that is `cut`.
unsigned CutsIn(const char* data, __m128i cut)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cut)));
}

} // namespace
#endif

// An ASCII separator is the same byte in the file, and a byte is a character:
// the separators are found in the bytes.
void CsvFields::SplitBytes(QByteArrayView bytes, char cut)
{
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i pattern = _mm_set1_epi8(cut);
    for (; i + kBlock <= size; i += kBlock) {
        for (unsigned cuts = CutsIn(data + i, pattern); cuts != 0; cuts &= cuts - 1)
            bounds_.push_back(i + qCountTrailingZeroBits(cuts) + 1);
    }
#endif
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
    const char* const data = bytes.data();
    const qsizetype size = bytes.size();
    // The field starts after the index-th separator, and ends at the next one.
    qsizetype start = index == 0 ? 0 : -1;
    qsizetype left = index;
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i pattern = _mm_set1_epi8(separator);
    for (; i + kBlock <= size; i += kBlock) {
        unsigned cuts = CutsIn(data + i, pattern);
        if (start < 0) {
            const qsizetype count = qPopulationCount(cuts);
            if (count < left) {
                left -= count;
                continue;
            }
            while (--left > 0)
                cuts &= cuts - 1;
            start = i + qCountTrailingZeroBits(cuts) + 1;
            cuts &= cuts - 1;
        }
        if (cuts != 0) {
            field = QByteArrayView(data + start, i + qCountTrailingZeroBits(cuts) - start);
            return true;
        }
    }
#endif
    for (; i < size; ++i) {
        if (data[i] != separator)
            continue;
        if (start >= 0) {
            field = QByteArrayView(data + start, i - start);
            return true;
        }
        if (--left == 0)
            start = i + 1;
    }
    if (start < 0)
        return false;
    field = QByteArrayView(data + start, size - start);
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
