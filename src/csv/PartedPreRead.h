#pragma once
#include "csv/CsvDialect.h"

#include <QString>
#include <QtGlobal>
#include <vector>

class QFile;

namespace pivaro {

class CsvParserListener;

// Reads a large file ahead in parts, each on a thread of its own, for a
// listener that can take it so (CsvParserListener::NewPreReadPart), and
// hands the parts back as the reading in one go would end. A part that finds
// something amiss (a line no statement could hold, a file that reads
// otherwise) sends the reading back to one go, which says it as it does.
class PartedPreRead
{
public:
    // The file `path`, of `size` bytes when the parse began, in parts of at
    // least `partBytes`, on up to `threads` threads.
    PartedPreRead(const QString& path, const CsvDialect& dialect, qint64 size, qint64 partBytes, int threads);

    // A thread for each core, a few at most.
    static int DefaultThreads();

    // False when the file is not read in parts, or a part found something
    // amiss: then it is to be read in one go. `input` is the file open for
    // the parse, read by the first part, and left at its start.
    bool Run(QFile& input, CsvParserListener& listener);

private:
    // Where each part begins: 0, then just after a line's end.
    std::vector<qint64> Starts(QFile& input) const;

    QString path_;
    CsvDialect dialect_;
    qint64 size_;
    qint64 partBytes_;
    int threads_;
};

} // namespace pivaro
