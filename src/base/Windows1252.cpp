#include "base/Windows1252.h"

#include <array>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace pivaro::Windows1252 {

namespace {

// Characters of the bytes 0x80 to 0x9F; the undefined ones keep their own value.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, //
};

char EncodeChar(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

} // namespace

QString Decode(QByteArrayView bytes)
{
    QString text;
    Decode(bytes, text);
    return text;
}

void Decode(QByteArrayView bytes, QString& text)
{
    // Latin-1 but for 0x80 to 0x9F, which are rare: each byte widened, the
    // range looked for on the way, then those few replaced.
    const qsizetype size = bytes.size();
    text.resize(size);
    char16_t* const out = reinterpret_cast<char16_t*>(text.data());
    const char* const in = bytes.data();
    qsizetype i = 0;
    bool high = false;
#ifdef __SSE2__
    // Sixteen bytes at a time: as signed bytes, 0x80 to 0x9F are those below 0xA0.
    const __m128i zero = _mm_setzero_si128();
    const __m128i firstAbove = _mm_set1_epi8(static_cast<char>(0xA0));
    __m128i seen = zero;
    for (; i + 16 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        seen = _mm_or_si128(seen, _mm_cmplt_epi8(block, firstAbove));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(block, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(block, zero));
    }
    high = _mm_movemask_epi8(seen) != 0;
#endif
    for (; i < size; ++i) {
        const auto b = static_cast<unsigned char>(in[i]);
        out[i] = b;
        high = high || (b >= 0x80 && b < 0xA0);
    }
    if (!high)
        return;
    for (qsizetype j = 0; j < size; ++j) {
        const auto b = static_cast<unsigned char>(in[j]);
        if (b >= 0x80 && b < 0xA0)
            out[j] = kHighControls[b - 0x80];
    }
}

QByteArray Encode(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // A character beyond the basic plane is one character, so one "?".
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode()))
            ++i;
        bytes.append(EncodeChar(c));
    }
    return bytes;
}

} // namespace pivaro::Windows1252
