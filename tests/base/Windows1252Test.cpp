/*
 * Checks how the Windows-1252 codec maps bytes to characters and back. One helper supplies the 256
 * byte values in order. The decoding cases run them singly, inside lines of varying length and
 * against a table for 0x80 to 0x9F, while the encoding cases check the round trip and what becomes
 * of characters outside the code page. The cases share no state, so their order does not matter.
 */
#include "base/Windows1252.h"
#include "common/ErrorExpectations.h"

#include <gtest/gtest.h>

namespace pivaro {
namespace {

QByteArray AllBytes()
{
    QByteArray bytes;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never reach 256.
    for (int b = 0; b < 256; ++b)
        bytes.append(static_cast<char>(b));
    return bytes;
}

TEST(Windows1252, DecodesEveryByteToOneCharacter)
{
    const QString text = Windows1252::Decode(AllBytes());
    ASSERT_EQ(text.size(), 256);
    for (int b = 0; b < 256; ++b) {
        // Outside 0x80 to 0x9F the code page agrees with Latin-1, so byte 0xE9 must give U+00E9.
        // The range in between is checked against a table of its own.
        if (b < 0x80 || b >= 0xA0) {
            EXPECT_EQ(text.at(b).unicode(), b) << b;
        }
    }
}

// Whatever the length, and wherever a byte falls in the blocks the decoder reads.
TEST(Windows1252, DecodesEachByteAtEveryPlaceOfALine)
{
    const QString all = Windows1252::Decode(AllBytes());
    // Reused by every call and longer than the first results, so that characters left from an
    // earlier line would show as a mismatch.
    QString decoded = QStringLiteral("an earlier, longer line of text");
    for (int size = 0; size <= 40; ++size) {
        for (int b = 0; b < 256; ++b) {
            // Steps of 3 reach every offset within a block of eight once the line is long enough:
            // 0, 3, 6, then 9, which is offset 1 of the next block.
            for (int at = 0; at < size; at += 3) {
                QByteArray line(size, 'x');
                line[at] = static_cast<char>(b);
                QString expected(size, u'x');
                expected[at] = all.at(b);
                Windows1252::Decode(line, decoded);
                ASSERT_EQ(decoded, expected) << "size " << size << ", byte " << b << " at " << at;
            }
        }
    }
}

TEST(Windows1252, DecodesTheHighControlsRange)
{
    const struct
    {
        unsigned char byte;
        char16_t character;
    } cases[] = {{0x80, u'€'},
                 {0x82, u'‚'},
                 {0x85, u'…'},
                 {0x8C, u'Œ'},
                 {0x92, u'’'},
                 {0x96, u'–'},
                 {0x97, u'—'},
                 {0x9C, u'œ'},
                 {0x9F, u'Ÿ'},
                 {0x8A, u'Š'},
                 // Windows leaves these undefined: the C1 control of the same value.
                 {0x81, 0x0081},
                 {0x8D, 0x008D},
                 {0x8F, 0x008F},
                 {0x90, 0x0090},
                 {0x9D, 0x009D}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.byte));
        const QString text = Windows1252::Decode(QByteArray(1, static_cast<char>(c.byte)));
        ASSERT_EQ(text.size(), 1);
        EXPECT_EQ(text.at(0).unicode(), c.character);
    }
}

TEST(Windows1252, EncodingWhatWasDecodedGivesTheSameBytes)
{
    // This holds only if the undefined bytes survive too: 0x81 becomes U+0081 and must be written
    // as 0x81 again.
    EXPECT_EQ(Windows1252::Encode(Windows1252::Decode(AllBytes())), AllBytes());
}

TEST(Windows1252, KeepsNulBytes)
{
    // The explicit length keeps what follows the NUL. Measured as a C string, the literal would
    // end after the a.
    const QByteArray bytes("a\0b", 3);
    const QString text = Windows1252::Decode(bytes);
    EXPECT_EQ(text, QString::fromLatin1("a\0b", 3));
    EXPECT_EQ(Windows1252::Encode(text), bytes);
}

TEST(Windows1252, WritesFrenchTextInItsCodePage)
{
    // Both parts of the page appear here: é is 0xE9 as in Latin-1, while œ and € have their own
    // places at 0x9C and 0x80.
    EXPECT_EQ(Windows1252::Encode(QStringLiteral("Numéro àèçôœ €")), QByteArray("Num\xE9ro \xE0\xE8\xE7\xF4\x9C \x80"));
    EXPECT_EQ(Windows1252::Decode(QByteArray("Num\xE9ro de fichier")), QStringLiteral("Numéro de fichier"));
}

TEST(Windows1252, WritesAQuestionMarkForEachCharacterOutsideIt)
{
    const struct
    {
        QString text;
        QByteArray expected;
    } cases[] = {
        {QStringLiteral("a☃b"), "a?b"},
        {QString::fromUtf8("x\xF0\x9F\x98\x80y"), "x?y"}, // beyond the basic plane: one character
        {QString(QChar(0xD800)), "?"},                    // a lone surrogate
        {QString(QChar(0x0080)), "?"},                    // byte 0x80 is the euro sign, not this control
        {QStringLiteral("Ā"), "?"},
        {QStringLiteral("\u00A0"), "\xA0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Windows1252::Encode(c.text), c.expected);
    }
}

} // namespace
} // namespace pivaro
