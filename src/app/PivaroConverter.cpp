#include "app/PivaroConverter.h"

#include "app/Parameters.h"
#include "base/DecimalRounding.h"
#include "base/LibErrors.h"
#include "base/LibFileUtils.h"
#include "base/Platform.h"
#include "builders/CsvFormatDetector.h"
#include "csv/CsvParser.h"
#include "log/ReportFiles.h"
#include "log/SummaryPage.h"
#include "log/TextFileLogger.h"
#include "pes/PESXmlProducer.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <filesystem>
#include <unordered_map>
#include <utility>

namespace pivaro {

namespace {

constexpr int kParsePercent = 40;
constexpr int kXmlPercent = 60;
const QString kCsvExtension = QStringLiteral(".csv");
// The summary lines that end a run's report.
const QString kAllConverted = QStringLiteral("Conversion terminée avec succès. %1 fichiers convertis.");
const QString kSomeFailed = QStringLiteral("Des erreurs sont survenues. %1 fichier(s) converti(s) sur %2.");

QString Join(const QString& folder, const QString& name) { return folder + Platform::PathSeparator() + name; }

// A listed name ends with ".csv" in some letter case.
QString WithoutCsvExtension(const QString& name) { return name.chopped(kCsvExtension.size()); }

// releve.csv and releve.CSV both give releve.xml: the second must not replace
// the PES file of the first, which already carries the suffix.
[[noreturn]] void RaiseXmlNameTaken(const QString& xmlName, const QString& name)
{
    throw PivaroError(PlatformError::FileAlreadyExists,
                      QStringLiteral("Le fichier %1 vient d'être écrit pour un autre relevé de ce dossier : %2 n'est "
                                     "pas converti. Renommez-le, puis relancez la conversion.")
                          .arg(xmlName, name));
}

[[noreturn]] void RaiseNoRunNumberLeft(const QString& logs)
{
    throw PivaroError(PlatformError::FileAlreadyExists,
                      QStringLiteral("Le rapport n° 999 du jour existe déjà : aucun nouveau rapport ne peut être créé "
                                     "aujourd'hui dans le dossier %1. Déplacez ou supprimez des rapports du jour, "
                                     "puis relancez la conversion.")
                          .arg(logs));
}

[[noreturn]] void RaiseNameNotUtf8(const QString& name)
{
    throw PivaroError(PlatformError::PathFileAccessError,
                      QStringLiteral("Le nom du fichier %1 n'est pas écrit en UTF-8, l'encodage des noms de fichiers "
                                     "de ce système : ce fichier ne peut pas être ouvert. Renommez-le, puis relancez "
                                     "la conversion.")
                          .arg(name));
}

[[noreturn]] void RaiseChangedDuringConversion(const QString& name)
{
    throw PivaroError(ErrorNumber::CsvChangedDuringConversion,
                      QStringLiteral("Le fichier %1 a été modifié pendant sa conversion : il sera converti au prochain "
                                     "passage.")
                          .arg(name));
}

std::filesystem::path FsPath(const QString& path) { return std::filesystem::path(path.toStdU16String()); }

// The PES file that an earlier conversion left under the name about to be
// written, kept aside until the new one is known to be good, and put back
// as it was when the new one must go.
const QString kKeptSuffix = QStringLiteral(".precedent");

class EarlierPesFile
{
public:
    explicit EarlierPesFile(const QString& path) : path_(path)
    {
        if (!QFileInfo::exists(path))
            return;
        // Claimed before it gets its second name, which then names a claimed
        // file: a run that tidies the folder meanwhile leaves it alone.
        claim_.TryClaim(path);
        kept_ = path + kKeptSuffix;
        std::error_code error;
        std::filesystem::remove(FsPath(kept_), error);
        // The claim holds the file open, so on Windows it steps aside until the new one is in place.
        if (!Platform::KeepUnderSecondName(path, kept_)) {
            if (!QFile::copy(path, kept_))
                RaiseFileError(kept_, FileAccess::Write);
            claim_.TryClaim(kept_);
        }
    }
    ~EarlierPesFile()
    {
        if (kept_.isEmpty())
            return;
        // The new file never took the name (the earlier one stepped aside): the
        // earlier one comes back, or else waits for the next run to put it back.
        if (!QFileInfo::exists(path_)) {
            std::error_code error;
            std::filesystem::rename(FsPath(kept_), FsPath(path_), error);
            return;
        }
        QFile::remove(kept_);
    }
    EarlierPesFile(const EarlierPesFile&) = delete;
    EarlierPesFile& operator=(const EarlierPesFile&) = delete;

    // Takes the new file away: the earlier one is back under its name, or there is none.
    void PutBack()
    {
        if (kept_.isEmpty()) {
            QFile::remove(path_);
            return;
        }
        std::filesystem::rename(FsPath(kept_), FsPath(path_)); // replaces the new one at once
        kept_.clear();
    }

private:
    QString path_;
    QString kept_;
    Platform::FileClaim claim_;
};

// Fails with 58 when `to` exists: the other file is never replaced.
void Rename(const QString& from, const QString& to)
{
    QFile file(from);
    if (file.rename(to))
        return;
    if (QFileInfo::exists(to))
        RaisePlatformError(PlatformError::FileAlreadyExists);
    RaiseFileError(file);
}

// False when `value` was in the set already.
bool Insert(QSet<QString>& set, const QString& value)
{
    const qsizetype before = set.size();
    set.insert(value);
    return set.size() != before;
}

// A CFI by its name, with its number when the name does not hold it.
QString CfiText(const Tiers& cfi)
{
    if (cfi.Siret.isEmpty() || cfi.Nom.contains(cfi.Siret))
        return cfi.Nom;
    return cfi.Nom + QStringLiteral(" (") + cfi.Siret + QLatin1Char(')');
}

// What the summary shows of the invoices that the writer has just written.
class SummaryRows
{
public:
    SummaryPage::Invoice Of(const Facture& facture, const PesXmlElements::WrittenTotals& totals)
    {
        SummaryPage::Invoice row;
        row.DateEmission = facture.DateEmission.date();
        row.NumFacture = facture.NumFacture;
        for (const TiersPtr& tiers : facture.Tiers()) {
            if (!tiers)
                continue;
            if (tiers->typTiers == TypTiersFournisseur && row.Fournisseur.isEmpty())
                row.Fournisseur = tiers->Nom;
            else if (tiers->typTiers == TypTiersCFI && row.Cfi.isEmpty())
                row.Cfi = CfiText(tiers);
        }
        row.Lignes = facture.Lignes().size();
        row.Avoir = facture.Avoir;
        row.MtTotalHT = totals.MtTotalHT;
        row.MtTotalTVA = totals.MtTotalTVA;
        row.MtTotalTTC = totals.MtTotalTTC;
        return row;
    }

private:
    // The invoices of a statement share a few CFIs: each one's text is made once.
    const QString& CfiText(const TiersPtr& cfi)
    {
        constexpr std::size_t kKept = 256;
        auto found = cfiTexts_.find(cfi.get());
        if (found == cfiTexts_.end()) {
            if (cfiTexts_.size() >= kKept)
                cfiTexts_.clear();
            found = cfiTexts_.emplace(cfi.get(), std::pair(cfi, pivaro::CfiText(*cfi))).first;
        }
        return found->second.second;
    }

    // Each CFI held with its text, so that its address names no other party.
    std::unordered_map<const Tiers*, std::pair<TiersPtr, QString>> cfiTexts_;
};

} // namespace

PivaroConverter::PivaroConverter()
    : CsvSuffix(Parameters::DefaultCsvSuffix()), XmlFolder(Parameters::DefaultXmlFolder()),
      logEvts_(std::make_shared<LogEvents>())
{
}

PivaroConverter::~PivaroConverter() = default;

void PivaroConverter::LogInfo(const QString& message) { logEvts_->raise_LogInfo(QString(), message); }

void PivaroConverter::LogWarning(const QString& message) { logEvts_->raise_LogWarning(QString(), message); }

double PivaroConverter::PhaseShare(int percentOfFile) const { return ProgressPerFile * percentOfFile / 100.0; }

double PivaroConverter::ShownProgress(double progress) { return DecimalRounding::RoundHalfEven(progress); }

void PivaroConverter::AddProgress(double amount, const QString& title)
{
    ProgressDone += amount;
    Report(title, ShownProgress(ProgressDone), false);
}

void PivaroConverter::Report(const QString& title, double progress, bool onlyWhenChanged)
{
    if (onlyWhenChanged && progress == lastProgress_ && title == lastTitle_)
        return;
    lastProgress_ = progress;
    lastTitle_ = title;
    progressEvt_.ReportProgress(title, progress);
}

void PivaroConverter::FirstErrorOfFile::LogError(const QString&, const QString& message)
{
    if (file && file->Reason.isEmpty())
        file->Reason = message;
}

void PivaroConverter::FirstErrorOfFile::LogFatal(const QString& source, const QString& message)
{
    LogError(source, message);
}

Subscription PivaroConverter::FollowPhase(ProgressEvent& phase, int percentOfFile)
{
    return phase.Connect([this, percentOfFile](const QString& title, double p) {
        Report(title, ShownProgress(ProgressDone + PhaseShare(percentOfFile) * p / 100.0), true);
    });
}

void PivaroConverter::Convert(const QString& csvPath)
{
    Step step("PivaroConverter.Convert");
    std::unique_ptr<TextFileLogger> logger; // released on every path, which closes the report
    listed_ = 0;
    converted_ = 0;
    runCompleted_ = false;
    stop_.Clear();
    outcome_ = ConversionOutcome();
    firstError_.file = nullptr;
    lastProgress_ = -1;
    const Subscription firstErrors = logEvts_->Attach(&firstError_);
    WithTrace(step, [&] {
        step = 20; ProgressDone = 0;
        step = 30; Report(QString(), 0, false);
        step = 40; LibFileUtils::CreateDir(ReportFiles::Folder());
        step = 50; xmlFolder_ = Parameters::OutputFolder(XmlFolder);
        LibFileUtils::CreateDir(xmlFolder_);
        step = 60; logFilename_ = GetNewLogFilename();
        step = 70; logger = std::make_unique<TextFileLogger>();
        logger->SetFilename(logFilename_);
        step = 80; logger->SetEvents(logEvts_);
        step = 85; summary_ = std::make_unique<SummaryPage>(logFilename_);
    });

    try {
        step = 95; PutBackInterruptedPesFiles();
        step = 100; LogInfo(QStringLiteral("Recherche des fichiers CSV du dossier %1 à convertir.").arg(csvPath));
        step = 110; const QList<ListedFile> files = ListFilesToConvert(csvPath);
        listed_ = static_cast<int>(files.size());
        step = 190;
        if (files.isEmpty()) {
            step = 200; LogInfo(QStringLiteral("Aucun nouveau fichier à convertir. Traitement terminé."));
        } else {
            step = 220; ProgressPerFile = 100.0 / static_cast<double>(files.size());
            // Case-folded: the names one run writes.
            step = 230; QSet<QString> xmlNames;
            for (const ListedFile& listed : files) {
                FileOutcome file;
                file.Name = listed.name;
                outcome_.Files.append(file);
            }
            for (qsizetype i = 0; i < files.size(); ++i) {
                const QString& name = files[i].name;
                const ListedFile& listed = files[i];
                FileOutcome& outcome = outcome_.Files[i];
                firstError_.file = &outcome;
                summary_->BeginStatement();
                try {
                    step = 250;
                    if (stop_.IsRequested())
                        RaiseProgramError(ErrorNumber::ConversionStopped);
                    step = 260;
                    if (listed.nameNotUtf8)
                        RaiseNameNotUtf8(name);
                    // Held until the file is renamed: another run on this folder leaves it alone.
                    step = 265; Platform::FileClaim claim;
                    if (!Claim(claim, csvPath, name)) {
                        --listed_;
                        continue;
                    }
                    step = 267;
                    if (!WaitUntilSettled(Join(csvPath, name), name))
                        continue;
                    const QString xmlName = WithoutCsvExtension(name) + QStringLiteral(".xml");
                    if (!Insert(xmlNames, xmlName.toCaseFolded()))
                        RaiseXmlNameTaken(xmlName, name);
                    if (FileStarted)
                        FileStarted(name);
                    step = 270; ConvertCsv(Join(csvPath, name), Join(xmlFolder_, xmlName));
                    step = 280; ++converted_;
                    outcome.Converted = true;
                    outcome.Factures = summary_->StatementFactures();
                    outcome.TotalTTC = summary_->StatementTotalTTC();
                } catch (...) {
                    const qint32 number = CurrentError().Number;
                    // 513: the parse already wrote its cause to the report.
                    if (number != ErrorNumber::CsvParseFailed)
                        LogCurrentError(*logEvts_, step, QString());
                    if (number == ErrorNumber::ConversionStopped) {
                        firstError_.file = nullptr;
                        LogConvertedBeforeStop();
                        for (qsizetype next = i + 1; next < files.size(); ++next)
                            outcome_.Files[next].Reason =
                                QStringLiteral("La conversion a été arrêtée avant ce fichier.");
                        break;
                    }
                }
            }
            firstError_.file = nullptr;
            // The statements not converted, stopped ones and those the stop left out too.
            step = 295;
            for (const FileOutcome& file : std::as_const(outcome_.Files))
                if (!file.Converted)
                    summary_->StatementFailed(file.Name, file.Reason);
            summary_->Write();
            if (summary_->ConvertedCount() > 0)
                outcome_.SummaryFile = ReportFiles::SummaryOf(logFilename_);
            step = 300;
            if (converted_ == listed_) {
                step = 310; LogInfo(kAllConverted.arg(converted_));
            } else {
                step = 330; LogWarning(kSomeFailed.arg(converted_).arg(listed_));
            }
        }
        step = 360; Report(QString(), 100, false);
        runCompleted_ = true;
    } catch (...) {
        // When the report itself cannot be written, the caller has to tell the user.
        WithTrace(step, [&] {
            LogCurrentError(*logEvts_, step, QString());
            LogWarning(QStringLiteral("Une erreur fatale est survenue. Le traitement a été interrompu."));
        });
    }
    summary_.reset(); // its scratch files with it
}

void PivaroConverter::AddParties(const PartiesToComplete& parties) noexcept
{
    for (const PartyToComplete& party : parties)
        if (!outcome_.Parties.contains(party))
            outcome_.Parties.append(party);
}

void PivaroConverter::LogConvertedBeforeStop()
{
    QStringList converted;
    for (const FileOutcome& file : std::as_const(outcome_.Files))
        if (file.Converted)
            converted.append(file.Name);
    LogInfo(converted.isEmpty()
                ? QStringLiteral("Aucun fichier n'a été converti avant l'arrêt.")
                : QStringLiteral("Fichiers convertis avant l'arrêt : %1.").arg(converted.join(QStringLiteral(", "))));
}

QList<PivaroConverter::ListedFile> PivaroConverter::ListFilesToConvert(const QString& csvPath) const
{
    // A folder the user may not read would list as empty: that is a failure, not "nothing new".
    const QFileInfo folder(csvPath + Platform::PathSeparator());
    if (folder.isDir() && !folder.isReadable())
        RaisePlatformError(PlatformError::PermissionDenied);
    // Name filters ignore letter case; the sorted listing keeps runs deterministic. The
    // separator keeps a drive or the root itself ("C:" alone is the drive's current folder).
    const QStringList names = QDir(csvPath + Platform::PathSeparator())
                                  .entryList({QLatin1Char('*') + kCsvExtension}, QDir::Files, QDir::Name);
    QList<ListedFile> files;
    const auto add = [&](const QString& name, bool notUtf8) {
        if (name.endsWith(kCsvExtension, Qt::CaseInsensitive)
            && !WithoutCsvExtension(name).endsWith(CsvSuffix, Qt::CaseSensitive))
            files.append({name, notUtf8});
    };
    for (const QString& name : names)
        add(name, false);
    // The listing leaves out the names it cannot show; such a file must not be passed over in silence.
    for (const QString& name : Platform::UndecodableFileNames(csvPath))
        add(name, true);
    return files;
}

bool PivaroConverter::WaitUntilSettled(const QString& file, const QString& name)
{
    using std::chrono::milliseconds;
    const auto state = [&file] {
        const QFileInfo info(file);
        return std::pair(info.size(), info.lastModified());
    };
    auto seen = state();
    const qint64 age = seen.second.msecsTo(QDateTime::currentDateTime());
    if (age >= QuietTime.count())
        return true;
    LogInfo(QStringLiteral("Le fichier %1 vient d'être modifié : attente de la fin de son écriture.").arg(name));
    const QString title = QStringLiteral("Attente de la fin de l'écriture de %1").arg(name);
    const milliseconds poll = std::clamp(QuietTime / 10, milliseconds(10), milliseconds(200));
    QElapsedTimer watched;
    watched.start();
    qint64 quietSince = 0;
    for (;;) {
        progressEvt_.ReportProgress(title, ShownProgress(ProgressDone)); // the window tells what the run waits for
        if (stop_.IsRequested())
            RaiseProgramError(ErrorNumber::ConversionStopped);
        QThread::msleep(static_cast<unsigned long>(poll.count()));
        const auto now = state();
        if (now != seen) {
            seen = now;
            quietSince = watched.elapsed();
        } else if (watched.elapsed() - quietSince >= QuietTime.count()) {
            return true;
        }
        if (watched.elapsed() >= SettleLimit.count()) {
            LogWarning(
                QStringLiteral("Le fichier %1 est encore en cours d'écriture : il sera converti au prochain passage.")
                    .arg(name));
            return false;
        }
    }
}

void PivaroConverter::PutBackInterruptedPesFiles()
{
    Step step("PivaroConverter.PutBackInterruptedPesFiles");
    step = 10;
    const QStringList kept =
        QDir(xmlFolder_).entryList({QLatin1Char('*') + kKeptSuffix}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : kept) {
        const QString keptPath = Join(xmlFolder_, name);
        const QString path = keptPath.chopped(kKeptSuffix.size());
        try {
            // A run still converting that file keeps it claimed.
            step = 20; Platform::FileClaim claim;
            if (claim.TryClaim(keptPath) != Platform::FileClaim::Result::Claimed)
                continue;
            // The run stopped once its new file was complete, or before it replaced the earlier one.
            step = 30;
            if (QFileInfo::exists(path)) {
                if (!QFile::remove(keptPath))
                    RaiseFileError(keptPath, FileAccess::Rename);
                continue;
            }
            step = 40; Rename(keptPath, path);
            LogInfo(QStringLiteral("Le fichier PES %1, mis de côté par une conversion interrompue, est remis en place.")
                        .arg(QFileInfo(path).fileName()));
        } catch (...) {
            // Tidying up must not stop the run: the report tells what is left.
            LogCurrentError(*logEvts_, step, QString());
        }
    }
}

bool PivaroConverter::Claim(Platform::FileClaim& claim, const QString& csvPath, const QString& name)
{
    switch (claim.TryClaim(Join(csvPath, name))) {
        case Platform::FileClaim::Result::Claimed: return true;
        case Platform::FileClaim::Result::HeldElsewhere:
            LogInfo(QStringLiteral("Le fichier %1 est en cours de conversion par une autre exécution de pivaro : "
                                   "il lui est laissé.")
                        .arg(name));
            return false;
        case Platform::FileClaim::Result::Missing: break;
    }
    if (!QFileInfo::exists(Join(csvPath, WithoutCsvExtension(name) + CsvSuffix + kCsvExtension)))
        RaisePlatformError(PlatformError::FileNotFound);
    LogInfo(QStringLiteral("Le fichier %1 a été converti entre-temps par une autre exécution de pivaro.").arg(name));
    return false;
}

void PivaroConverter::ConvertCsv(const QString& file, const QString& xmlFilename)
{
    Step step("PivaroConverter.ConvertCsv");
    // Outlives the builder that hands it the invoices while the file is read.
    PESXmlProducer producer;
    WithTrace(step, [&] {
        step = 20; QString folder;
        QString name;
        LibFileUtils::SplitFilePath(file, folder, name);
        step = 30; CsvFormatDetector detector;
        detector.SetLogEvts(logEvts_);
        step = 40; detector.Detecte(file);
        step = 50; const IReleveBuilderPtr builder = detector.GetReleveBuilder();
        step = 60; LogInfo(QStringLiteral("Analyse du fichier..."));
        step = 70; auto parser = std::make_shared<CsvParser>();
        parser->FieldsSeparator = QStringLiteral(";");
        parser->SetStopRequest(&stop_);
        step = 80; parser->SetLogEvts(logEvts_);
        step = 90; const Subscription parseProgress = FollowPhase(parser->ProgressEvt(), kParsePercent);
        step = 100;
        if (!builder) // an empty file: nothing told the issuer
            RaiseProgramError(ErrorNumber::CsvFormatUnknown);
        builder->SetCsvParser(parser);
        // The PES file is written as the invoices complete, under a temporary
        // name: a failure of the parse or of the file leaves no trace of it.
        EarlierPesFile earlier(xmlFilename);
        const Subscription written = producer.OnFactureWritten(
            [this, rows = SummaryRows()](const Facture& facture, const PesXmlElements::WrittenTotals& totals) mutable {
                summary_->AddInvoice(rows.Of(facture, totals));
            });
        producer.BeginReleveFile(xmlFilename);
        builder->SetFactureListener(&producer);
        step = 110;
        {
            // Whether the parse fails or not: a party it found wanting is to be completed.
            const auto parties = qScopeGuard([&] { AddParties(builder->PartiesACompleter()); });
            parser->Parse(file);
        }
        step = 120; AddProgress(PhaseShare(kParsePercent), QString());
        step = 130; LogInfo(QStringLiteral("Production du XML..."));
        step = 140; const RelevePtr releve = builder->GetReleve();
        if (!releve)
            RaisePlatformError(PlatformError::InvalidCall);
        step = 150; const Subscription xmlProgress = FollowPhase(producer.ProgressEvt(), kXmlPercent);
        step = 160; producer.EndReleveFile(*releve);
        step = 170; AddProgress(PhaseShare(kXmlPercent), QString());
        step = 180; const QString base = WithoutCsvExtension(name);
        // A statement still being written when it was read (copied from a mail, a share)
        // would be converted in part: it waits for the next run, under its name.
        step = 185;
        if (!parser->FileUnchangedSinceParse()) {
            earlier.PutBack();
            RaiseChangedDuringConversion(name);
        }
        step = 190; Rename(file, Join(folder, base + CsvSuffix + kCsvExtension));
        step = 200; LogInfo(QStringLiteral("Fichier ") + name + QStringLiteral(" converti."));
        summary_->StatementConverted({name, xmlFilename, releve->Numero, releve->DateReleve.date()});
    });
}

QString PivaroConverter::GetNewLogFilename()
{
    Step step("PivaroConverter.GetNewLogFilename");
    return WithTrace(step, [&] {
        step = 20; const QString logs = ReportFiles::Folder();
        const QDate today = QDate::currentDate();
        step = 30; const QStringList reports = ReportFiles::List(logs);
        int largest = 0;
        for (const QString& report : reports) {
            step = 50; const int number = ReportFiles::RunNumber(report, today);
            step = 60;
            if (number > largest)
                largest = number;
        }
        step = 90; int number = largest + 1;
        // Exclusive creation: a run started at the same moment takes the next number,
        // and an existing report is never emptied.
        step = 120;
        for (;; ++number) {
            if (number > ReportFiles::LastRunNumber)
                RaiseNoRunNumberLeft(logs);
            const QString path = Join(logs, ReportFiles::FileName(today, number));
            if (Platform::CreateNewFile(path)) {
                step = 130; return path;
            }
        }
    });
}

} // namespace pivaro
