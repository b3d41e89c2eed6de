#pragma once
#include "base/ProgressEvent.h"
#include "model/FactureListener.h"
#include "model/Releve.h"
#include "pes/FactureStream.h"
#include "pes/PesXmlElements.h"
#include "pes/PesXmlText.h"

#include <QIODevice>
#include <QSaveFile>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

namespace pivaro {

// Writes one statement as one PES Facture XML file (UTF-8). The document is
// plain text: every leaf is an empty element with a single attribute V, and
// containers are a start tag, a line feed, their children and the end tag.
//
// The file may be written while its statement is read: BeginReleveFile, then
// each invoice as the builder completes it (OnFactureComplete), then
// EndReleveFile with the statement and the invoices it still holds. The
// text of the invoices handed over is made on a small pool of threads and
// written in order; the handlers of written invoices are called there. The file takes its name only
// at the end, whole; a failure on the way is kept and given by
// EndReleveFile, and a producer dropped before the end leaves no file.
class PESXmlProducer : public FactureListener
{
public:
    PESXmlProducer();
    ~PESXmlProducer() override;
    PESXmlProducer(const PESXmlProducer&) = delete;
    PESXmlProducer& operator=(const PESXmlProducer&) = delete;

    ProgressEvent& ProgressEvt() { return progressEvt_; }

    // Called with each invoice once its text is in the file's pieces, in the
    // file's order, with its totals as written: the handlers subscribed when
    // the file's first invoice is written, until the file ends (those of
    // invoices handed over on a thread of the stream's pool, one at a time).
    using FactureWrittenHandler =
        std::function<void(const Facture& facture, const PesXmlElements::WrittenTotals& totals)>;
    Subscription OnFactureWritten(FactureWrittenHandler handler);

    // Writes the file at exactly `xmlFilename`, replacing an existing one.
    void BuildReleveFile(const Releve& releve, const QString& xmlFilename);
    // Writes the document into an open device, in pieces (the header, then
    // the invoices), reporting progress.
    void BuildReleveInFile(const Releve& releve, QIODevice& file, const QString& rootName);

    // Starts the file at `xmlFilename` under a temporary name.
    void BeginReleveFile(const QString& xmlFilename);
    void OnFactureComplete(const Releve& releve, const FacturePtr& facture) override;
    // Writes what is left of `releve` and gives the file its name; fails with
    // the first failure of the file, wherever it happened.
    void EndReleveFile(const Releve& releve);

    // The texts of the last file cut to their PES length, once it is written.
    PesXmlElements::CutTexts TextsCut() const;

private:
    // Header, invoices and end of the document into `device_`, from wherever
    // the earlier invoices left it.
    void WriteRest(const Releve& releve);
    void WriteHeaderOnce(const Releve& releve);
    using Handlers = SubscriberList<FactureWrittenHandler>::Listeners;
    void WriteOneFacture(const Facture& facture, const Handlers& handlers);
    // An invoice is written: counted, and told.
    void Told(const Facture& facture, const PesXmlElements::WrittenTotals& totals, const Handlers& handlers);
    // The text of a batch handed over, on a thread of the stream's pool.
    static void MakeBatch(PesXmlElements::Writer& writer, FactureStream::Batch& batch);
    // A made batch, in its turn, on a thread of the stream's pool.
    void WriteMade(const FactureStream::Batch& batch, const Handlers& handlers);
    // Waits for the invoices handed over; keeps the failure of their writing.
    void FinishStream();
    // Hands the pieces to the device once they reach the piece size, or at once when `all`.
    void Flush(bool all);

    ProgressEvent progressEvt_;
    SubscriberList<FactureWrittenHandler> written_;
    std::unique_ptr<QSaveFile> file_;
    QIODevice* device_ = nullptr;
    XmlText piece_;
    PesXmlElements::Writer writer_;
    PesXmlElements::CutTexts streamCuts_; // those of the invoices made on the stream's pool
    QByteArray root_;
    bool headerWritten_ = false;
    qsizetype facturesWritten_ = 0;
    qint64 offset_ = 0;          // bytes handed to the device
    std::exception_ptr failure_; // the first failure of a file being streamed
    // Writes the invoices handed over; the stream owns the pieces and the
    // device while it runs. Last: it stops before the rest goes.
    std::unique_ptr<FactureStream> stream_;
};

} // namespace pivaro
