#include "log/SummaryPage.h"

#include "base/LibErrors.h"
#include "base/LibFileUtils.h"
#include "log/ReportFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

namespace pivaro {

namespace {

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
.failures li { margin: .25em 0; }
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

// Text from a statement, the database or the file system, made inert: the
// markup characters become references and controls become blanks.
QString Html(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
            case u'&': out += QStringLiteral("&amp;"); break;
            case u'<': out += QStringLiteral("&lt;"); break;
            case u'>': out += QStringLiteral("&gt;"); break;
            case u'"': out += QStringLiteral("&quot;"); break;
            case u'\'': out += QStringLiteral("&#39;"); break;
            default:
                if ((c.unicode() < 0x20 && c != u'\t') || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
                    out += QLatin1Char(' ');
                else
                    out += c;
        }
    }
    return out;
}

QString Day(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("non renseignée");
}

QString AmountCell(const Amount& amount)
{
    return QStringLiteral("<td class=\"amount\">")
           + (amount.InRange() ? amount.French() : QStringLiteral("hors limites")) + QStringLiteral("</td>");
}

// "1 relevé", "2 relevés": `singular` and `plural` follow the number.
QString Count(qsizetype n, const char* singular, const char* plural)
{
    return QString::number(n) + kNoBreakSpace + QString::fromUtf8(n > 1 ? plural : singular);
}

void Put(QIODevice& out, const QByteArray& bytes)
{
    if (out.write(bytes) != bytes.size()) {
        if (const auto* file = qobject_cast<const QFileDevice*>(&out))
            RaiseFileError(*file);
        RaisePlatformError(PlatformError::PathFileAccessError);
    }
}

} // namespace

class Spool
{
public:
    explicit Spool(QString place) : place_(std::move(place)) {}

    void Append(const QString& text) { Append(text.toUtf8()); }
    void Append(const QByteArray& bytes)
    {
        buffer_ += bytes;
        if (buffer_.size() >= kSpoolLimit)
            Spill();
    }
    void Append(Spool& other)
    {
        other.ForEachChunk([this](const QByteArray& chunk) { Append(chunk); });
    }
    void CopyTo(QIODevice& out)
    {
        ForEachChunk([&out](const QByteArray& chunk) { Put(out, chunk); });
    }
    void Clear()
    {
        buffer_.clear();
        if (file_ && !(file_->seek(0) && file_->resize(0)))
            RaiseFileError(*file_);
    }

private:
    // Everything held, in order.
    template <class Sink> void ForEachChunk(Sink sink)
    {
        if (file_) {
            if (!file_->seek(0))
                RaiseFileError(*file_);
            while (!file_->atEnd()) {
                const QByteArray chunk = file_->read(kSpoolLimit);
                if (chunk.isEmpty())
                    RaiseFileError(*file_);
                sink(chunk);
            }
        }
        sink(buffer_);
    }
    void Spill()
    {
        if (!file_) {
            // Beside the page, on the disk that takes it; never in a memory-backed temporary folder.
            file_ = std::make_unique<QTemporaryFile>(place_ + QStringLiteral(".XXXXXX"));
            if (!file_->open())
                RaiseFileError(place_, FileAccess::Write);
        }
        if (!file_->seek(file_->size()))
            RaiseFileError(*file_);
        Put(*file_, buffer_);
        buffer_.clear();
    }

    QString place_;
    QByteArray buffer_;
    std::unique_ptr<QTemporaryFile> file_;
};

SummaryPage::SummaryPage(const QString& reportPath)
    : reportPath_(reportPath), path_(ReportFiles::SummaryOf(reportPath)), started_(QDateTime::currentDateTime()),
      rows_(std::make_unique<Spool>(path_)), sections_(std::make_unique<Spool>(path_))
{
    Step step("SummaryPage.SummaryPage");
    WithTrace(step, [&] {
        step = 10;
        if (QFileInfo::exists(path_)) {
            QFile stale(path_);
            if (!stale.remove())
                RaiseFileError(stale);
        }
    });
}

SummaryPage::~SummaryPage() = default;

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

void SummaryPage::BeginStatement()
{
    totals_ = Totals();
    Keeping([&] { rows_->Clear(); });
}

void SummaryPage::AddInvoice(const Invoice& invoice)
{
    ++totals_.invoices;
    totals_.lignes += invoice.Lignes;
    totals_.ht += invoice.MtTotalHT;
    totals_.tva += invoice.MtTotalTVA;
    totals_.ttc += invoice.MtTotalTTC;
    QString number = Html(invoice.NumFacture);
    if (invoice.Avoir) {
        ++totals_.avoirs;
        number += QStringLiteral(" <span class=\"credit\">Avoir</span>");
    }
    const QString row = (invoice.Avoir ? QStringLiteral("<tr class=\"credit\">") : QStringLiteral("<tr>"))
                        + QStringLiteral("<td>") + Day(invoice.DateEmission) + QStringLiteral("</td><td>") + number
                        + QStringLiteral("</td><td>") + Html(invoice.Fournisseur) + QStringLiteral("</td><td>")
                        + Html(invoice.Cfi) + QStringLiteral("</td>") + AmountCell(invoice.MtTotalHT)
                        + AmountCell(invoice.MtTotalTVA) + AmountCell(invoice.MtTotalTTC) + QStringLiteral("</tr>\n");
    Keeping([&] { rows_->Append(row); });
}

void SummaryPage::StatementConverted(const Statement& statement)
{
    ++converted_;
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
    const QString empty =
        t.invoices == 0 ? QStringLiteral("<tr><td colspan=\"7\">Aucune facture.</td></tr>\n") : QString();
    const QString foot = QStringLiteral("</tbody>\n<tfoot><tr><th scope=\"row\" colspan=\"4\">Total du relevé</th>")
                         + AmountCell(t.ht) + AmountCell(t.tva) + AmountCell(t.ttc)
                         + QStringLiteral("</tr></tfoot>\n</table>\n</section>\n");
    Keeping([&] {
        sections_->Append(head + empty);
        sections_->Append(*rows_);
        sections_->Append(foot);
        rows_->Clear();
    });
}

void SummaryPage::StatementFailed(const QString& csvName, const QString& firstError)
{
    failures_.append({csvName, firstError});
}

void SummaryPage::Write()
{
    Step step("SummaryPage.Write");
    WithTrace(step, [&] {
        step = 10;
        if (error_)
            throw *error_;
        if (converted_ == 0)
            return;
        step = 20; QSaveFile file(path_);
        LibFileUtils::OpenFile(file, QIODevice::WriteOnly);
        step = 30; WritePage(file);
        step = 40;
        if (!file.commit())
            RaiseFileError(file);
    });
}

void SummaryPage::WritePage(QIODevice& out)
{
    const QString report = Html(QFileInfo(reportPath_).fileName());
    const qsizetype listed = converted_ + failures_.size();
    QString top = QStringLiteral("<!DOCTYPE html>\n<html lang=\"fr\">\n<head>\n<meta charset=\"utf-8\"/>\n"
                                 "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n"
                                 "<title>Récapitulatif de la conversion – ")
                  + report + QStringLiteral("</title>\n<style>") + QString::fromUtf8(kStyle)
                  + QStringLiteral("</style>\n</head>\n<body>\n<header>\n<h1>Récapitulatif de la conversion</h1>\n<p>")
                  + QStringLiteral("Conversion du ") + started_.toString(QStringLiteral("dd/MM/yyyy 'à' hh:mm"))
                  + QStringLiteral(", rapport ") + report + QStringLiteral("</p>\n<p class=\"outcome\">")
                  + Count(converted_, "relevé converti", "relevés convertis") + QStringLiteral(" sur ")
                  + QString::number(listed) + QStringLiteral(".</p>\n</header>\n");
    if (!failures_.isEmpty()) {
        top += QStringLiteral("<section class=\"failures\">\n<h2>Relevés non convertis</h2>\n<ul>\n");
        for (const Failure& failure : failures_)
            top += QStringLiteral("<li><strong>") + Html(failure.csvName) + QStringLiteral("</strong>") + kNoBreakSpace
                   + QStringLiteral(": ") + Html(failure.firstError) + QStringLiteral("</li>\n");
        top += QStringLiteral("</ul>\n</section>\n");
    }
    Put(out, top.toUtf8());
    sections_->CopyTo(out);
    Put(out, QByteArrayLiteral("</body>\n</html>\n"));
}

} // namespace pivaro
