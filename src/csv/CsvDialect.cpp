#include "csv/CsvDialect.h"

#include "base/LibErrors.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace pivaro {

namespace {

constexpr qint64 kChunkSize = 256 * 1024;
constexpr quint64 kHighBits = 0x8080808080808080ULL;

// A UTF-8 check fed a file in chunks; a sequence may straddle two of them.
class Utf8Check
{
public:
    // False once the bytes read are not UTF-8; `offset` is that of the chunk in the file.
    bool Feed(const char* data, qsizetype size, qint64 offset)
    {
        const auto* p = reinterpret_cast<const unsigned char*>(data);
        qsizetype i = 0;
        while (i < size) {
            if (need_ == 0) {
                // The text is mostly ASCII: 32 bytes at a time, then eight.
                while (i + 32 <= size
                       && ((qFromUnaligned<quint64>(p + i) | qFromUnaligned<quint64>(p + i + 8)
                            | qFromUnaligned<quint64>(p + i + 16) | qFromUnaligned<quint64>(p + i + 24))
                           & kHighBits)
                              == 0)
                    i += 32;
                while (i + 8 <= size && (qFromUnaligned<quint64>(p + i) & kHighBits) == 0)
                    i += 8;
                if (i == size)
                    break;
                const unsigned char c = p[i];
                if (c < 0x80) {
                    ++i;
                    continue;
                }
                if (!Lead(c))
                    return Invalid(offset + i);
                multiByte_ = true;
            } else {
                if (p[i] < low_ || p[i] > high_)
                    return Invalid(offset + i);
                low_ = 0x80;
                high_ = 0xBF;
                --need_;
            }
            ++i;
        }
        return true;
    }
    // The file ended: a sequence cut there is no UTF-8 either.
    bool End(qint64 size) { return need_ == 0 || Invalid(size); }

    bool MultiByte() const { return multiByte_; }
    qint64 InvalidAt() const { return invalidAt_; }

private:
    // The lead byte of a sequence: how many bytes follow, and the range of the
    // next one (no overlong form, no surrogate, nothing beyond U+10FFFF).
    bool Lead(unsigned char c)
    {
        low_ = 0x80;
        high_ = 0xBF;
        if (c >= 0xC2 && c <= 0xDF)
            need_ = 1;
        else if (c >= 0xE0 && c <= 0xEF) {
            need_ = 2;
            if (c == 0xE0)
                low_ = 0xA0;
            else if (c == 0xED)
                high_ = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            need_ = 3;
            if (c == 0xF0)
                low_ = 0x90;
            else if (c == 0xF4)
                high_ = 0x8F;
        } else {
            return false;
        }
        return true;
    }
    bool Invalid(qint64 at)
    {
        invalidAt_ = at;
        return false;
    }

    int need_ = 0;
    unsigned char low_ = 0x80;
    unsigned char high_ = 0xBF;
    bool multiByte_ = false;
    qint64 invalidAt_ = -1;
};

void SeekStart(QFile& file)
{
    if (!file.seek(0))
        RaiseFileError(file);
}

// The number of the line that holds the byte at `offset`, lines ended as `dialect` says.
qint64 LineAt(QFile& file, qint64 offset, bool lineFeedEnds)
{
    SeekStart(file);
    const char end = lineFeedEnds ? '\n' : '\r';
    qint64 line = 1;
    QByteArray chunk;
    for (qint64 left = offset; left > 0;) {
        chunk = file.read(std::min(left, kChunkSize));
        if (chunk.isEmpty())
            RaiseFileError(file);
        line += chunk.count(end);
        left -= chunk.size();
    }
    return line;
}

[[noreturn]] void RaiseNotUtf8(const QString& name, qint64 line)
{
    throw PivaroError(ErrorNumber::CsvFormatUnknown,
                      QStringLiteral("Le fichier %1 commence par la marque UTF-8, mais la ligne %2 n'est pas écrite en "
                                     "UTF-8 : il n'est pas converti, pour qu'aucun texte mal lu n'entre dans le "
                                     "fichier PES ni dans le référentiel. Enregistrez-le à nouveau en UTF-8 ou en "
                                     "Windows-1252 (ANSI), puis relancez la conversion.")
                          .arg(name)
                          .arg(line));
}

} // namespace

CsvDialect CsvDialect::Of(QFile& file, const QString& name)
{
    SeekStart(file);
    CsvDialect dialect;
    Utf8Check utf8;
    bool valid = true;
    bool sawCr = false;
    bool sawLf = false;
    qint64 offset = 0;
    // Looks at the next bytes; false once the rest can tell nothing more.
    const auto scan = [&](const char* data, qint64 size) {
        if (offset == 0 && size >= kMarkSize && std::memcmp(data, "\xEF\xBB\xBF", kMarkSize) == 0)
            dialect.byteOrderMark = true;
        if (!sawCr)
            sawCr = std::memchr(data, '\r', static_cast<size_t>(size)) != nullptr;
        if (!sawLf)
            sawLf = std::memchr(data, '\n', static_cast<size_t>(size)) != nullptr;
        if (valid)
            valid = utf8.Feed(data, size, offset);
        offset += size;
        // A Windows-1252 file with CR: nothing more to learn from the rest.
        return valid || !sawCr || dialect.byteOrderMark;
    };
    // Read, not mapped: a file cut short meanwhile by another program must not end the process.
    QByteArray buffer(kChunkSize, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(buffer.data(), kChunkSize);
        if (read < 0)
            RaiseFileError(file);
        if (read == 0 || !scan(buffer.constData(), read))
            break;
    }
    if (valid)
        valid = utf8.End(offset);
    // A single line without end reads the same either way.
    dialect.lineFeedEnds = sawLf && !sawCr;
    if (dialect.byteOrderMark && !valid)
        RaiseNotUtf8(name, LineAt(file, utf8.InvalidAt(), dialect.lineFeedEnds));
    if (dialect.byteOrderMark || (valid && utf8.MultiByte()))
        dialect.encoding = Encoding::Utf8;
    SeekStart(file);
    return dialect;
}

QStringList CsvDialect::Notes(const QString& name) const
{
    QStringList notes;
    if (encoding == Encoding::Utf8)
        notes.append(QStringLiteral("Le fichier %1 est enregistré en UTF-8%2 : il est lu en UTF-8.")
                         .arg(name, byteOrderMark ? QStringLiteral(" (avec sa marque UTF-8)") : QString()));
    if (lineFeedEnds)
        notes.append(QStringLiteral("Le fichier %1 n'a aucun retour chariot (CR) : chaque saut de ligne (LF) y termine "
                                    "une ligne.")
                         .arg(name));
    return notes;
}

} // namespace pivaro
