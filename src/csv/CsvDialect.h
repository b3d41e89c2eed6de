#pragma once
#include <QFile>
#include <QString>

namespace pivaro {

// How a statement file was saved, found by reading it once before its lines:
// the issuers' own files are Windows-1252 with CR LF, but a spreadsheet's
// "CSV UTF-8" or a Linux tool writes UTF-8, with or without its mark, and
// ends lines with a lone LF.
struct CsvDialect
{
    enum class Encoding { Windows1252, Utf8 };
    Encoding encoding = Encoding::Windows1252;
    // The file starts with the UTF-8 mark (EF BB BF), which is no text of the first field.
    bool byteOrderMark = false;
    // The file holds no CR at all: a LF ends a line. A file that holds one
    // keeps CR LF (or a lone CR) as the line end, and a LF inside a field stays
    // a character of that field.
    bool lineFeedEnds = false;

    static constexpr qsizetype kMarkSize = 3;

    // Reads `file` from its start and leaves it there. A file is UTF-8 when it
    // is valid UTF-8 and holds at least one multi-byte sequence, or starts with
    // the mark; a file that starts with the mark and is not valid UTF-8 fails
    // (its text would be decoded wrongly), naming `name` and the line.
    static CsvDialect Of(QFile& file, const QString& name);

    // The report's words for what differs from the issuers' own files
    // ("Le fichier X est enregistré en UTF-8 ..."); empty when nothing does.
    QStringList Notes(const QString& name) const;
};

} // namespace pivaro
