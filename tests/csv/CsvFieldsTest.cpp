// The cutting of one line into fields, and the reading of one field ahead,
// checked against QString::split on lines whose separators fall at every
// place of the blocks of bytes (8 or 16) the cutter reads, and whole blocks
// hold none.
#include "csv/CsvFields.h"
#include "base/Windows1252.h"
#include "common/ErrorExpectations.h"

#include <gtest/gtest.h>

namespace pivaro {
namespace {

using testing::CatchError;

QStringList Cut(const QByteArray& bytes, const QString& separator)
{
    CsvFields fields;
    fields.Assign(bytes, separator);
    return fields.ToStringList();
}

QStringList Expected(const QByteArray& bytes, const QString& separator)
{
    const QString line = Windows1252::Decode(bytes);
    if (line.isEmpty())
        return {};
    return line.split(separator);
}

TEST(CsvFields, CutsWhereverTheSeparatorsFall)
{
    // Lines of 0 to 70 bytes, a separator every `gap` bytes from `first` on,
    // with letters outside ASCII and the bytes that Windows-1252 leaves undefined.
    const QByteArray filler = QByteArray("ab\xE9"
                                         "cd\x80"
                                         "e\x9D"
                                         "fgh;ijklmnopqrstuvwxyz0123456789ABCDEF",
                                         40)
                              + QByteArray("GHIJKLMNOPQRSTUVWXYZ\xFF\xA0"
                                           "abcdefgh",
                                           30);
    for (int size = 0; size <= 70; ++size) {
        for (int first = 0; first < 18; ++first) {
            for (int gap = 1; gap < 34; gap += gap < 10 ? 1 : 7) {
                QByteArray line = filler.left(size);
                line.replace(';', 'x');
                for (int i = first; i < size; i += gap)
                    line[i] = ';';
                SCOPED_TRACE(line.toStdString());
                const QStringList expected = Expected(line, QStringLiteral(";"));
                ASSERT_EQ(Cut(line, QStringLiteral(";")), expected);
                // A field read ahead, without cutting the line, is the same field.
                for (qsizetype index = 0; index <= expected.size(); ++index) {
                    QByteArrayView field;
                    ASSERT_EQ(CsvFields::FieldBytes(line, ';', index, field), index < expected.size()) << index;
                    if (index < expected.size()) {
                        ASSERT_EQ(Windows1252::Decode(field), expected[index]) << index;
                    }
                }
            }
        }
    }
}

TEST(CsvFields, OtherSeparators)
{
    const QByteArray line("un||deux|trois||||quatre\xA7"
                          "cinq\xA7\xA7six");
    for (const QString& separator : {QStringLiteral("||"), QStringLiteral("|"), QStringLiteral("§")}) {
        SCOPED_TRACE(separator.toStdString());
        EXPECT_EQ(Cut(line, separator), Expected(line, separator));
    }
    EXPECT_EQ(Cut(line, QString()), QStringList{Windows1252::Decode(line)});
}

TEST(CsvFields, EmptyLineHasNoFieldAndAFieldBeyondTheLastIsError9)
{
    CsvFields fields;
    fields.Assign(QByteArray(), QStringLiteral(";"));
    EXPECT_EQ(fields.Count(), 0);
    EXPECT_EQ(CatchError([&] { fields.At(0); }).Number, 9);

    fields.Assign(QByteArray(";;"), QStringLiteral(";"));
    ASSERT_EQ(fields.Count(), 3);
    EXPECT_TRUE(fields.At(2).isEmpty());
    EXPECT_EQ(CatchError([&] { fields.At(3); }).Number, 9);
    EXPECT_EQ(CatchError([&] { fields.At(-1); }).Number, 9);
}

TEST(CsvFields, ANewLineReplacesThePreviousOne)
{
    CsvFields fields;
    fields.Assign(QByteArray("a;b;c;d;e;f;g;h;i;j"), QStringLiteral(";"));
    fields.Assign(QByteArray("long champ;x"), QStringLiteral(";"));
    EXPECT_EQ(fields.ToStringList(), (QStringList{QStringLiteral("long champ"), QStringLiteral("x")}));
}

} // namespace
} // namespace pivaro
