#include "pes/PESXmlProducer.h"

#include "base/LibErrors.h"
#include "base/Platform.h"

#include <QFileDevice>
#include <QFileInfo>

namespace pivaro {

namespace {

const QString kProgressTitle = QStringLiteral("Construction du fichier XML...");
const QByteArray kRootName = QByteArrayLiteral("PESFacture");
// Few large writes: a system call for every few kilobytes costs more than the text.
constexpr qsizetype kPieceSize = 1 << 20;

// A failed commit: the last bytes could not be written (a full disk), or the
// complete file could not take its final name.
[[noreturn]] void RaiseCommitError(const QSaveFile& file)
{
    if (file.error() == QFileDevice::ResourceError || file.error() == QFileDevice::RenameError)
        RaiseFileError(file);
    RaiseFileError(file.fileName(), FileAccess::Write);
}

[[noreturn]] void RaiseWriteError(const QIODevice& device)
{
    if (const auto* fileDevice = qobject_cast<const QFileDevice*>(&device))
        RaiseFileError(*fileDevice);
    RaisePlatformError(PlatformError::PathFileAccessError);
}

// Every byte reaches the device or the write fails: a short write is taken up
// again, so that a full disk shows as the error of the write that found it.
void WriteAll(QIODevice& device, QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const qint64 written = device.write(bytes.data(), bytes.size());
        if (written <= 0)
            RaiseWriteError(device);
        bytes = bytes.sliced(written);
    }
}

// What is written of a file while its statement is read: at `stepInFile` of its writing.
template <class Body> void WhileStreaming(int stepInFile, Body body)
{
    Step fileStep("PESXmlProducer.BuildReleveFile");
    WithTrace(fileStep, [&] {
        fileStep = 30;
        Step step("PESXmlProducer.BuildReleveInFile");
        WithTrace(step, [&] {
            step = stepInFile;
            body();
        });
    });
}

} // namespace

PESXmlProducer::PESXmlProducer() = default;

// A file not ended goes with its temporary name: QSaveFile drops what it wrote.
// The stream stops first, as a member declared last.
PESXmlProducer::~PESXmlProducer() = default;

Subscription PESXmlProducer::OnFactureWritten(FactureWrittenHandler handler)
{
    return written_.Add(std::move(handler));
}

void PESXmlProducer::BuildReleveFile(const Releve& releve, const QString& xmlFilename)
{
    BeginReleveFile(xmlFilename);
    EndReleveFile(releve);
}

void PESXmlProducer::BeginReleveFile(const QString& xmlFilename)
{
    stream_.reset();
    file_.reset();
    device_ = nullptr;
    piece_.Clear();
    writer_ = PesXmlElements::Writer();
    streamCuts_ = PesXmlElements::CutTexts();
    root_ = kRootName;
    headerWritten_ = false;
    facturesWritten_ = 0;
    offset_ = 0;
    failure_ = nullptr;
    try {
        Step step("PESXmlProducer.BuildReleveFile");
        WithTrace(step, [&] {
            // Written under a temporary name beside the target and renamed over it
            // when complete: the next step of the user's process never sees a
            // partial file, and a failure leaves an existing file as it was.
            step = 10; file_ = std::make_unique<QSaveFile>(xmlFilename);
            // The file is made beside its final name and renamed over it: it is
            // the folder that must take it, even when the old file may be written.
            // Unbuffered: the pieces are large already.
            step = 20;
            if (!file_->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
                RaiseFileError(xmlFilename, QFileInfo::exists(xmlFilename) ? FileAccess::Rename : FileAccess::Write);
            device_ = file_.get();
            piece_.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
            piece_.Start(root_);
        });
    } catch (...) {
        // Told when the file ends, as a failure of the writing would be.
        failure_ = std::current_exception();
        file_.reset();
    }
}

void PESXmlProducer::OnFactureComplete(const Releve& releve, const FacturePtr& facture)
{
    if (failure_ || !device_)
        return;
    if (!stream_) {
        try {
            WhileStreaming(40, [&] { WriteHeaderOnce(releve); });
        } catch (...) {
            failure_ = std::current_exception();
            file_.reset();
            device_ = nullptr;
            return;
        }
        // From here on the pool's threads alone write the pieces; each makes
        // text with an element writer of its own.
        stream_ = std::make_unique<FactureStream>(
            [] {
                return [writer = PesXmlElements::Writer()](FactureStream::Batch& batch) mutable {
                    MakeBatch(writer, batch);
                };
            },
            [this, handlers = written_.Snapshot()](FactureStream::Batch& batch) { WriteMade(batch, handlers); },
            FactureStream::PoolThreads());
    }
    stream_->Add(facture);
}

void PESXmlProducer::MakeBatch(PesXmlElements::Writer& writer, FactureStream::Batch& batch)
{
    WhileStreaming(70, [&] {
        for (const FacturePtr& facture : batch.factures) {
            if (!facture)
                RaisePlatformError(PlatformError::ObjectNotSet);
            batch.totals.push_back(writer.WriteFacture(batch.text, *facture, "FactureIndiv"));
            batch.text.Raw("\n");
        }
        batch.cuts = writer.TakeCuts();
    });
}

void PESXmlProducer::WriteMade(const FactureStream::Batch& batch, const Handlers& handlers)
{
    WhileStreaming(70, [&] {
        for (std::size_t i = 0; i < batch.totals.size(); ++i)
            Told(*batch.factures[i], batch.totals[i], handlers);
        // A batch that failed fails the file: its text is not needed.
        if (batch.failure)
            return;
        streamCuts_.Merge(batch.cuts);
        // Into the piece: a few large writes cost less than one for each batch.
        piece_.Append(batch.text.Bytes());
        Flush(false);
    });
}

void PESXmlProducer::FinishStream()
{
    if (!stream_)
        return;
    std::exception_ptr failure = stream_->Finish();
    stream_.reset();
    if (failure) {
        failure_ = std::move(failure);
        file_.reset();
        device_ = nullptr;
    }
}

void PESXmlProducer::EndReleveFile(const Releve& releve)
{
    FinishStream();
    if (failure_)
        std::rethrow_exception(std::exchange(failure_, nullptr));
    try {
        Step step("PESXmlProducer.BuildReleveFile");
        WithTrace(step, [&] {
            step = 30;
            if (!file_) // no file begun
                RaisePlatformError(PlatformError::InvalidCall);
            WriteRest(releve);
            // Every byte was handed over and checked; the commit makes the data durable and renames.
            step = 40;
            if (file_->error() != QFileDevice::NoError)
                RaiseFileError(*file_);
            if (!file_->commit())
                RaiseCommitError(*file_);
            file_.reset();
            device_ = nullptr;
        });
    } catch (...) {
        // The temporary file goes at once: on Windows it has a name beside the target.
        file_.reset();
        device_ = nullptr;
        throw;
    }
}

void PESXmlProducer::BuildReleveInFile(const Releve& releve, QIODevice& file, const QString& rootName)
{
    stream_.reset();
    file_.reset();
    device_ = &file;
    piece_.Clear();
    writer_ = PesXmlElements::Writer();
    streamCuts_ = PesXmlElements::CutTexts();
    root_ = rootName.toUtf8();
    headerWritten_ = false;
    facturesWritten_ = 0;
    offset_ = 0;
    failure_ = nullptr;
    piece_.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    piece_.Start(root_);
    WriteRest(releve);
    device_ = nullptr;
}

PesXmlElements::CutTexts PESXmlProducer::TextsCut() const
{
    PesXmlElements::CutTexts cuts = writer_.Cuts();
    cuts.Merge(streamCuts_);
    return cuts;
}

void PESXmlProducer::WriteRest(const Releve& releve)
{
    Step step("PESXmlProducer.BuildReleveInFile");
    WithTrace(step, [&] {
        step = 10; progressEvt_.ReportProgress(kProgressTitle, 0);
        step = 40; WriteHeaderOnce(releve);
        step = 50; progressEvt_.ReportProgress(kProgressTitle, 10);
        // The invoices written while the statement was read count as the others do.
        step = 60; const qsizetype count = facturesWritten_ + releve.Factures().Count();
        const qsizetype increment = count > 0 ? 90 / count : 0;
        qsizetype progress = 10 + increment * facturesWritten_;
        if (facturesWritten_ > 0)
            progressEvt_.ReportProgress(kProgressTitle, static_cast<double>(progress));
        step = 70; qsizetype left = releve.Factures().Count();
        const Handlers handlers = written_.Snapshot();
        for (const FacturePtr& facture : releve.Factures()) {
            if (!facture)
                RaisePlatformError(PlatformError::ObjectNotSet);
            WriteOneFacture(*facture, handlers);
            // The last invoice goes out with the pieces before it.
            Flush(--left == 0);
            progress += increment;
            progressEvt_.ReportProgress(kProgressTitle, static_cast<double>(progress));
        }
        step = 80; piece_.End(root_);
        Flush(true);
        step = 90; progressEvt_.ReportProgress(kProgressTitle, 100);
    });
}

void PESXmlProducer::WriteHeaderOnce(const Releve& releve)
{
    if (headerWritten_)
        return;
    writer_.WriteReleveHeader(piece_, releve);
    headerWritten_ = true;
}

void PESXmlProducer::WriteOneFacture(const Facture& facture, const Handlers& handlers)
{
    Told(facture, writer_.WriteFacture(piece_, facture, "FactureIndiv"), handlers);
    piece_.Raw("\n");
}

void PESXmlProducer::Told(const Facture& facture, const PesXmlElements::WrittenTotals& totals, const Handlers& handlers)
{
    ++facturesWritten_;
    for (const FactureWrittenHandler& handler : handlers)
        handler(facture, totals);
}

void PESXmlProducer::Flush(bool all)
{
    const QByteArrayView bytes = piece_.Bytes();
    if (bytes.isEmpty() || (!all && bytes.size() < kPieceSize))
        return;
    WriteAll(*device_, bytes);
    if (file_)
        Platform::StartWriteBack(*file_, offset_, bytes.size());
    offset_ += bytes.size();
    piece_.Clear();
}

} // namespace pivaro
