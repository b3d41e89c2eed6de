/*
 * Builds the HTML recap of a conversion run while the run is still going on. Each invoice becomes
 * a table row in a Spool, which keeps recent bytes in memory and moves them to a temporary file as
 * they grow; a converted statement adds a Section that remembers its byte range there.
 * BeginStatement comes before a statement's invoices, StatementConverted or StatementFailed after
 * them, and Write once at the end. Trouble while storing rows is held in error_ and surfaces only
 * in Write, which assembles the page from heads, row ranges and feet.
 */
#include "log/SummaryPage.h"

#include "base/LibErrors.h"
#include "base/LibFileUtils.h"
#include "log/ReportFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <algorithm>

namespace pivaro {

namespace {

// 1,048,576 bytes: both the buffer size at which Spool moves its bytes to disk and the largest
// chunk CopyTo reads back at once.
constexpr qsizetype kSpoolLimit = 1 << 20;
const QString kNoBreakSpace = QString(QChar(0x00A0));

// The page is XML as well as HTML (void elements closed, no named entity but
// XML's): any XML reader can check it.
// Its look on screen and on A4 paper: a table that runs over a page
// repeats its header there, and the statement's totals come once, at its end.
constexpr char kStyle[] = R"(
:root { color-scheme: light; }
body { font-family: "DejaVu Sans", "Segoe UI", Arial, sans-serif; font-size: 10.5pt; line-height: 1.35;
       color: #111; background: #fff; max-width: 62em; margin: 1.5em auto; padding: 0 1em; }
h1 { font-size: 1.55em; margin: 0 0 .25em; }
h2 { font-size: 1.2em; margin: 1.8em 0 .5em; padding-bottom: .15em; border-bottom: 1px solid #777; }
p { margin: .3em 0; }
.outcome { font-weight: bold; }
.failures li, .checks li { margin: .25em 0; }
dl { display: grid; grid-template-columns: max-content auto; gap: .15em 1.2em; margin: .4em 0 .8em; }
dt { font-weight: bold; }
dd { margin: 0; overflow-wrap: anywhere; }
table { border-collapse: collapse; width: 100%; }
caption { text-align: left; font-size: .9em; color: #444; padding: 0 0 .2em; }
th, td { border: 1px solid #999; padding: .25em .45em; text-align: left; vertical-align: top; }
thead th { background: #e6e6e6; }
.amount { text-align: right; white-space: nowrap; font-variant-numeric: tabular-nums; }
span.credit { font-weight: bold; font-size: .85em; padding: 0 .3em; border: 1px solid #8a6d1e; border-radius: 3px; }
tr.credit td { background: #f6f0e0; }
tfoot th, tfoot td { font-weight: bold; border-top: 2px solid #333; background: #f2f2f2; }
@page { size: A4; margin: 14mm 12mm; }
@media print {
  body { font-size: 9pt; max-width: none; margin: 0; padding: 0; }
  thead { display: table-header-group; }
  tfoot { display: table-row-group; }
  tr { break-inside: avoid; }
  h2 { break-after: avoid; }
  .statement + .statement { break-before: page; }
  thead th, tfoot th, tfoot td, tr.credit td { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
}
)";

// Text from a statement, the database or the file system, made inert, as
// UTF-8 at the end of `out`: the markup characters become references and
// controls become blanks. Written byte by byte: a page holds a row per invoice.
void AppendHtml(QByteArray& out, QStringView text)
{
    // At most six bytes for each UTF-16 unit ("&quot;"); written in place, then cut to size.
    const qsizetype start = out.size();
    // Room for the worst case is made first, so the loop below needs no bounds check. The write
    // pointer is taken after this resize, which may move the bytes. A surrogate pair needs four
    // bytes for its two units, well inside the bound.
    out.resize(start + 6 * text.size());
    char* p = out.data() + start;
    const auto put = [&p](const char* bytes, int size) {
        for (int k = 0; k < size; ++k)
            *p++ = bytes[k];
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            switch (c) {
                case u'&': put("&amp;", 5); break;
                case u'<': put("&lt;", 4); break;
                case u'>': put("&gt;", 4); break;
                case u'"': put("&quot;", 6); break;
                case u'\'': put("&#39;", 5); break;
                // A tab passes through unchanged; CR, LF, the other controls below 0x20 and DEL
                // become a blank, as do 0x80 to 0x9F in the next branch. XML 1.0 forbids most
                // controls below 0x20, so one left in would make the page unreadable as XML.
                default: *p++ = (c < 0x20 && c != u'\t') || c == 0x7F ? ' ' : static_cast<char>(c);
            }
        } else if (c < 0xA0) {
            *p++ = ' ';
        } else if (c < 0x800) {
            *p++ = static_cast<char>(0xC0 | (c >> 6));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            // The ++i consumes the low half, so it is not seen again as a lone surrogate. Example:
            // D83D DE00 gives U+1F600, written F0 9F 98 80.
            const char32_t u = QChar::surrogateToUcs4(c, text[++i].unicode());
            *p++ = static_cast<char>(0xF0 | (u >> 18));
            *p++ = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
            *p++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (u & 0x3F));
        } else {
            // A lone half has no valid UTF-8 form, so U+FFFD takes its place and comes out as EF
            // BF BD.
            const char16_t u = QChar::isSurrogate(c) ? char16_t(0xFFFD) : c; // half of a pair
            *p++ = static_cast<char>(0xE0 | (u >> 12));
            *p++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    // Cuts the unused part of the worst-case room; without it the cell would end in leftover
    // bytes.
    out.resize(p - out.constData());
}

// QString form of AppendHtml for the page parts put together as strings. Rows use the Append
// functions directly and so avoid the conversion to UTF-8 and back.
QString Html(const QString& text)
{
    QByteArray out;
    AppendHtml(out, text);
    return QString::fromUtf8(out);
}

// dd/mm/yyyy, or the words for a date not set.
void AppendDay(QByteArray& out, const QDate& date)
{
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    // The ten-character form holds exactly four year digits: a year above 9999 would make the
    // two-digit helper produce characters that are not digits.
    if (!date.isValid() || year < 1 || year > 9999) {
        // The literal is split because a hex escape takes every hex digit that follows: an "e"
        // directly after \xA9 would be read as part of the escape.
        out += "non renseign\xC3\xA9"
               "e";
        return;
    }
    // Exactly ten characters with no terminating zero, hence the explicit length in the append
    // below.
    char text[10];
    const auto two = [&text](int at, int value) {
        text[at] = static_cast<char>('0' + value / 10);
        text[at + 1] = static_cast<char>('0' + value % 10);
    };
    two(0, day);
    text[2] = '/';
    two(3, month);
    text[5] = '/';
    // The year goes out as two pairs: 2024 gives 20 at position 6 and 24 at position 8, so 7 March
    // 2024 reads 07/03/2024.
    two(6, year / 100);
    two(8, year % 100);
    out.append(text, sizeof text);
}

QString Day(const QDate& date)
{
    QByteArray out;
    AppendDay(out, date);
    return QString::fromUtf8(out);
}

// An amount out of range shows words instead of a figure, so the cell never prints a number that
// cannot be relied on. The totals pass through here too.
void AppendAmountCell(QByteArray& out, const Amount& amount)
{
    out += "<td class=\"amount\">";
    if (amount.InRange())
        amount.AppendFrench(out);
    else
        out += "hors limites";
    out += "</td>";
}

QString AmountCell(const Amount& amount)
{
    QByteArray out;
    AppendAmountCell(out, amount);
    return QString::fromUtf8(out);
}

// "1 relevé", "2 relevés": `singular` and `plural` follow the number.
QString Count(qsizetype n, const char* singular, const char* plural)
{
    // French keeps the singular for 0 as well as 1, hence n > 1. The no-break space keeps the
    // number and its word on the same line.
    return QString::number(n) + kNoBreakSpace + QString::fromUtf8(n > 1 ? plural : singular);
}

// A short write counts as a failure just like a refused one. File devices report their own error;
// another kind of device has no file error to give, so a general one is raised.
void Put(QIODevice& out, const QByteArray& bytes)
{
    if (out.write(bytes) != bytes.size()) {
        if (const auto* file = qobject_cast<const QFileDevice*>(&out))
            RaiseFileError(*file);
        RaisePlatformError(PlatformError::PathFileAccessError);
    }
}

} // namespace

// An append-only run of bytes addressed by offset from its start. Bytes 0 to fileSize_ lie in the
// temporary file and the rest in buffer_, so an offset stays valid when a spill moves its bytes
// from one to the other. Sections depend on this for their ranges.
class Spool
{
public:
    explicit Spool(QString place) : place_(std::move(place)) {}

    qint64 Size() const { return fileSize_ + buffer_.size(); }
    void Append(const QByteArray& bytes)
    {
        buffer_ += bytes;
        if (buffer_.size() >= kSpoolLimit)
            Spill();
    }
    // Drops what follows the first `size` bytes.
    void Truncate(qint64 size)
    {
        // The cut falls in the buffer: with 1000 bytes on file and 300 in memory, Truncate(1100)
        // keeps 100 in memory. A smaller size goes on to shorten the file, which exists then,
        // since fileSize_ is above zero only after a spill.
        if (size >= fileSize_) {
            buffer_.truncate(size - fileSize_);
            return;
        }
        buffer_.clear();
        if (!file_->resize(size))
            RaiseFileError(*file_);
        fileSize_ = size;
    }
    // Writes the bytes from `from` up to `to` into `out`.
    void CopyTo(QIODevice& out, qint64 from, qint64 to)
    {
        // The file part comes first, then the buffer part; a range that straddles the boundary is
        // served by both.
        if (from < fileSize_) {
            if (!file_->seek(from))
                RaiseFileError(*file_);
            for (qint64 left = std::min(to, fileSize_) - from; left > 0;) {
                const QByteArray chunk = file_->read(std::min<qint64>(left, kSpoolLimit));
                // Bytes are still due here, so an empty read is an error. Treated as a plain end
                // of file, it would leave the loop running without progress.
                if (chunk.isEmpty())
                    RaiseFileError(*file_);
                Put(out, chunk);
                left -= chunk.size();
            }
        }
        // Offsets within the buffer. With 1000 bytes on file, the range 800 to 1200 gives start 0
        // and copies 200 bytes, and 1100 to 1200 gives start 100 and copies 100. A range ending at
        // or before 1000 copies nothing from here.
        const qint64 start = std::max(from, fileSize_) - fileSize_;
        if (to - fileSize_ > start)
            Put(out, buffer_.mid(start, to - fileSize_ - start));
    }

private:
    void Spill()
    {
        // Created at the first spill, so a run whose rows stay under the limit makes no temporary
        // file.
        if (!file_) {
            // Beside the page, on the disk that takes it; never in a memory-backed temporary folder.
            file_ = std::make_unique<QTemporaryFile>(place_ + QStringLiteral(".XXXXXX"));
            if (!file_->open())
                RaiseFileError(place_, FileAccess::Write);
        }
        // CopyTo and Truncate may have left the file position elsewhere; the new bytes must follow
        // the last valid one.
        if (!file_->seek(fileSize_))
            RaiseFileError(*file_);
        Put(*file_, buffer_);
        // Counted only once the write has gone through, then the buffer is emptied. Size() is the
        // same before and after a spill.
        fileSize_ += buffer_.size();
        buffer_.resize(0); // keeps its room for the next bytes
    }

    QString place_;
    QByteArray buffer_;
    // Null until the first spill. QTemporaryFile removes its file when destroyed, so the spool
    // leaves nothing beside the page.
    std::unique_ptr<QTemporaryFile> file_;
    qint64 fileSize_ = 0;
};

// The spool is given path_, which is ready by then because the class declares it before rows_:
// members are initialised in declaration order, not in the order of this list.
SummaryPage::SummaryPage(const QString& reportPath)
    : reportPath_(reportPath), path_(ReportFiles::SummaryOf(reportPath)), started_(QDateTime::currentDateTime()),
      rows_(std::make_unique<Spool>(path_))
{
    Step step("SummaryPage.SummaryPage");
    WithTrace(step, [&] {
        step = 10;
        // Checked first because removing a missing file counts as a failure, and having no old
        // page is the normal case.
        if (QFileInfo::exists(path_)) {
            QFile stale(path_);
            if (!stale.remove())
                RaiseFileError(stale);
        }
    });
}

// Defined here rather than in the header, where Spool and PivaroError are only declared:
// unique_ptr needs the complete types to delete them.
SummaryPage::~SummaryPage() = default;

// Runs a spool operation and stores the first exception instead of letting it out. After that,
// later operations are skipped, since the offsets could no longer be relied on.
template <class Body> void SummaryPage::Keeping(Body body)
{
    // The conversion goes on without its summary; Write tells of the failure.
    if (error_)
        return;
    try {
        body();
    } catch (...) {
        error_ = std::make_unique<PivaroError>(CurrentError());
    }
}

// Resets the totals and cuts the spool back to the end of the last converted section. The totals
// are reset outside Keeping, so they stay right for the getters even after the spool has failed.
void SummaryPage::BeginStatement()
{
    totals_ = Totals();
    // The rows of a statement that was not converted go.
    Keeping([&] { rows_->Truncate(sections_.isEmpty() ? 0 : sections_.last().to); });
}

// Adds to the running totals, then builds the row and spools it. A credit note counts among the
// invoices too, and its amounts are added as given, with no change of sign here.
void SummaryPage::AddInvoice(const Invoice& invoice)
{
    ++totals_.invoices;
    totals_.lignes += invoice.Lignes;
    totals_.ht += invoice.MtTotalHT;
    totals_.tva += invoice.MtTotalTVA;
    totals_.ttc += invoice.MtTotalTTC;
    QByteArray& row = row_;
    row.resize(0);
    row += invoice.Avoir ? "<tr class=\"credit\"><td>" : "<tr><td>";
    AppendDay(row, invoice.DateEmission);
    row += "</td><td>";
    AppendHtml(row, invoice.NumFacture);
    if (invoice.Avoir) {
        ++totals_.avoirs;
        row += " <span class=\"credit\">Avoir</span>";
    }
    row += "</td><td>";
    AppendHtml(row, invoice.Fournisseur);
    row += "</td><td>";
    AppendHtml(row, invoice.Cfi);
    row += "</td>";
    AppendAmountCell(row, invoice.MtTotalHT);
    AppendAmountCell(row, invoice.MtTotalTVA);
    AppendAmountCell(row, invoice.MtTotalTTC);
    row += "</tr>\n";
    Keeping([&] { rows_->Append(row); });
}

// Closes the statement under way: its head and foot are made now from the totals, which are
// complete only once its invoices have been added. The totals are left in place, as the getters
// still serve them until the next BeginStatement.
void SummaryPage::StatementConverted(const Statement& statement, const QStringList& ecarts)
{
    const Totals& t = totals_;
    QString invoices = Count(t.invoices, "facture", "factures");
    if (t.avoirs > 0)
        invoices += QStringLiteral(", dont ") + Count(t.avoirs, "avoir", "avoirs");
    const QString name = Html(statement.CsvName);
    const QString head =
        QStringLiteral("<section class=\"statement\">\n<h2>") + name + QStringLiteral("</h2>\n<dl>\n")
        + QStringLiteral("<dt>Fichier PES</dt><dd>") + Html(QDir::toNativeSeparators(statement.PesFile))
        + QStringLiteral("</dd>\n<dt>Relevé n°</dt><dd>")
        + (statement.Numero.isEmpty() ? QStringLiteral("non renseigné") : Html(statement.Numero))
        + QStringLiteral("</dd>\n<dt>Date du relevé</dt><dd>") + Day(statement.DateReleve)
        + QStringLiteral("</dd>\n<dt>Factures</dt><dd>") + invoices + QStringLiteral("</dd>\n<dt>Lignes</dt><dd>")
        + QString::number(t.lignes) + QStringLiteral("</dd>\n</dl>\n<table>\n<caption>Factures de ") + name
        + QStringLiteral("</caption>\n<thead><tr><th scope=\"col\">Date</th><th scope=\"col\">N° de facture</th>"
                         "<th scope=\"col\">Fournisseur</th><th scope=\"col\">CFI</th>"
                         "<th scope=\"col\" class=\"amount\">Total HT</th>"
                         "<th scope=\"col\" class=\"amount\">Total TVA</th>"
                         "<th scope=\"col\" class=\"amount\">Total TTC</th></tr></thead>\n<tbody>\n");
    // Seven columns, as in the header row. In the foot, the label spans the first four and the
    // three totals fill the others.
    const QString empty =
        t.invoices == 0 ? QStringLiteral("<tr><td colspan=\"7\">Aucune facture.</td></tr>\n") : QString();
    const QString foot = QStringLiteral("</tbody>\n<tfoot><tr><th scope=\"row\" colspan=\"4\">Total du relevé</th>")
                         + AmountCell(t.ht) + AmountCell(t.tva) + AmountCell(t.ttc)
                         + QStringLiteral("</tr></tfoot>\n</table>\n</section>\n");
    // The rows start where the previous converted section ends. If that is 500 and a failed
    // statement left rows up to 900, BeginStatement has cut the spool back to 500, so the new
    // range holds this statement's rows alone.
    const qint64 from = sections_.isEmpty() ? 0 : sections_.last().to;
    sections_.append({(head + empty).toUtf8(), foot.toUtf8(), from, rows_->Size()});
    if (!ecarts.isEmpty())
        ecarts_.append({statement.CsvName, ecarts});
}

// One list item for each discrepancy, with the statement's name repeated: three in one statement
// make three items. Gives an empty string when there are none, so the page has no empty section.
QString SummaryPage::EcartsSection() const
{
    if (ecarts_.isEmpty())
        return QString();
    QString section = QStringLiteral(
        "<section class=\"checks\">\n<h2>Écarts à vérifier</h2>\n<p>Les montants de ces factures ne concordent pas "
        "entre eux dans leur relevé ; les fichiers PES les reprennent tels que le relevé les donne.</p>\n<ul>\n");
    for (const Ecarts& statement : ecarts_)
        for (const QString& ecart : statement.ecarts)
            section += QStringLiteral("<li><strong>") + Html(statement.csvName) + QStringLiteral("</strong>")
                       + kNoBreakSpace + QStringLiteral(": ") + Html(ecart) + QStringLiteral("</li>\n");
    return section + QStringLiteral("</ul>\n</section>\n");
}

// Only records the failure. Its rows may stay in the spool, but no section covers them: the next
// BeginStatement cuts them off, and after the last statement WritePage simply does not copy them.
void SummaryPage::StatementFailed(const QString& csvName, const QString& firstError)
{
    failures_.append({csvName, firstError});
}

void SummaryPage::Write()
{
    Step step("SummaryPage.Write");
    WithTrace(step, [&] {
        step = 10;
        // Comes before the test for converted statements, so a storage failure is reported even
        // when there is no page to write.
        if (error_)
            throw *error_;
        if (sections_.isEmpty())
            return;
        // QSaveFile writes to a temporary file and puts it under the final name only at commit.
        // Leaving early by an exception therefore leaves no partial page.
        step = 20; QSaveFile file(path_);
        // Unbuffered, every write is checked as it is made: a buffered one
        // failing at the commit's flush would still let the commit through.
        LibFileUtils::OpenFile(file, QIODevice::WriteOnly | QIODevice::Unbuffered);
        step = 30; WritePage(file);
        step = 40;
        if (file.error() != QFileDevice::NoError || !file.commit())
            RaiseFileError(file);
    });
}

void SummaryPage::WritePage(QIODevice& out)
{
    const QString report = Html(QFileInfo(reportPath_).fileName());
    // Statements that failed count in the total: three converted and one failed read "3 relevés
    // convertis sur 4".
    const qsizetype listed = sections_.size() + failures_.size();
    // The style text goes in unescaped, so it must stay free of < and &, or the page would no
    // longer be well-formed XML. Names and messages from outside pass through Html.
    QString top = QStringLiteral("<!DOCTYPE html>\n<html lang=\"fr\">\n<head>\n<meta charset=\"utf-8\"/>\n"
                                 "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n"
                                 "<title>Récapitulatif de la conversion – ")
                  + report + QStringLiteral("</title>\n<style>") + QString::fromUtf8(kStyle)
                  + QStringLiteral("</style>\n</head>\n<body>\n<header>\n<h1>Récapitulatif de la conversion</h1>\n<p>")
                  + QStringLiteral("Conversion du ") + started_.toString(QStringLiteral("dd/MM/yyyy 'à' hh:mm"))
                  + QStringLiteral(", rapport ") + report + QStringLiteral("</p>\n<p class=\"outcome\">")
                  + Count(sections_.size(), "relevé converti", "relevés convertis") + QStringLiteral(" sur ")
                  + QString::number(listed) + QStringLiteral(".</p>\n</header>\n");
    if (!failures_.isEmpty()) {
        top += QStringLiteral("<section class=\"failures\">\n<h2>Relevés non convertis</h2>\n<ul>\n");
        for (const Failure& failure : failures_)
            top += QStringLiteral("<li><strong>") + Html(failure.csvName) + QStringLiteral("</strong>") + kNoBreakSpace
                   + QStringLiteral(": ") + Html(failure.firstError) + QStringLiteral("</li>\n");
        top += QStringLiteral("</ul>\n</section>\n");
    }
    top += EcartsSection();
    Put(out, top.toUtf8());
    // Rows are copied from the spool in chunks rather than gathered into one string, so memory use
    // does not grow with the number of invoices. Sections appear in the order of conversion.
    for (const Section& section : std::as_const(sections_)) {
        Put(out, section.head);
        rows_->CopyTo(out, section.from, section.to);
        Put(out, section.foot);
    }
    Put(out, QByteArrayLiteral("</body>\n</html>\n"));
}

} // namespace pivaro
