#pragma once
#include "csv/CsvDialect.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace pivaro {

// The fields of one line, numbered from 0: views into the line's text, so
// that a line is cut without a string for each field. They stay valid while
// the ReadLine event that delivers them lasts; a listener copies what it keeps.
class CsvFields
{
public:
    CsvFields() = default;
    // A line of a file in `encoding`, decoded, cut at every `separator`; an
    // empty line has no field at all. False when the bytes are not of that
    // encoding (a UTF-8 file changed since it was checked).
    bool Assign(QByteArrayView bytes, QStringView separator,
                CsvDialect::Encoding encoding = CsvDialect::Encoding::Windows1252);

    qsizetype Count() const { return static_cast<qsizetype>(bounds_.size()) - 1; }
    bool IsEmpty() const { return Count() == 0; }
    // Field `index`; fails with the platform's subscript error (9) beyond the last field.
    QStringView At(qsizetype index) const
    {
        if (index < 0 || index >= Count())
            RaiseBeyondLastField();
        const auto i = static_cast<std::size_t>(index);
        return QStringView(line_).mid(bounds_[i], bounds_[i + 1] - separatorSize_ - bounds_[i]);
    }
    QStringList ToStringList() const;

    // Field `index` of a line's bytes cut at the ASCII `separator`, as bytes
    // (Windows-1252), without decoding the line; false beyond the last field.
    static bool FieldBytes(QByteArrayView bytes, char separator, qsizetype index, QByteArrayView& field);

private:
    void SplitBytes(QByteArrayView bytes, char cut);
    [[noreturn]] static void RaiseBeyondLastField();

    QString line_;
    qsizetype separatorSize_ = 0;
    // Field i runs from bounds_[i] to bounds_[i + 1] - separatorSize_.
    std::vector<qsizetype> bounds_{0};
};

} // namespace pivaro
