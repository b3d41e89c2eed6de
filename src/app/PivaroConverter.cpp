#include "app/PivaroConverter.h"

#include "app/Parameters.h"
#include "app/StatementFile.h"
#include "app/StatementRegister.h"
#include "app/SummaryRows.h"
#include "base/DecimalRounding.h"
#include "base/LibErrors.h"
#include "base/LibFileUtils.h"
#include "base/LibUtils.h"
#include "base/Platform.h"
#include "builders/AmexReleveBuilder.h"
#include "builders/BnpReleveBuilder.h"
#include "builders/CsvFormatDetector.h"
#include "csv/CsvParser.h"
#include "log/ReportFiles.h"
#include "log/SummaryPage.h"
#include "log/TextFileLogger.h"
#include "pes/PESXmlProducer.h"
#include "store/Connection.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <utility>

namespace pivaro {

namespace {

constexpr int kParsePercent = 40;
constexpr int kXmlPercent = 60;
// The summary lines that end a run's report.
const QString kAllConverted = QStringLiteral("Conversion terminée avec succès. %1 fichiers convertis.");
const QString kSomeFailed = QStringLiteral("Des erreurs sont survenues. %1 fichier(s) converti(s) sur %2.");

QString Join(const QString& folder, const QString& name) { return folder + Platform::PathSeparator() + name; }

// The layout's name in the register.
QString LayoutOf(const IReleveBuilder& builder)
{
    if (dynamic_cast<const AmexReleveBuilder*>(&builder))
        return QStringLiteral("AMEX");
    if (dynamic_cast<const BnpReleveBuilder*>(&builder))
        return QStringLiteral("BNP");
    RaisePlatformError(PlatformError::InvalidCall);
}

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

// False when `value` was in the set already.
bool Insert(QSet<QString>& set, const QString& value)
{
    const qsizetype before = set.size();
    set.insert(value);
    return set.size() != before;
}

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
    summaryFailed_ = false;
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
            ConvertFiles(step, csvPath, files);
            SumUp(step);
        }
        step = 360; Report(QString(), 100, false);
        runCompleted_ = true;
    } catch (...) {
        // When the report itself cannot be written, the caller has to tell the user.
        WithTrace(
            step,
            [&] {
                summary_.reset();
                logger.reset();
                RemoveEmptyReport();
            },
            [&] {
                LogCurrentError(*logEvts_, step, QString());
                LogWarning(QStringLiteral("Une erreur fatale est survenue. Le traitement a été interrompu."));
            });
    }
    summary_.reset(); // its scratch files with it
    step = 370; RunAfterRun();
}

void PivaroConverter::RunAfterRun()
{
    if (!AfterRun)
        return;
    try {
        AfterRun();
    } catch (...) {
        const PivaroError e = CurrentError();
        LogWarning(WithErrorNumber(QStringLiteral("Le dossier converti n'a pas pu être retenu pour la prochaine "
                                                  "conversion : ")
                                       + e.Description,
                                   e.Number));
    }
}

void PivaroConverter::RemoveEmptyReport() const
{
    // A report the disk could not take a line of tells nothing: the caller shows why.
    if (QFileInfo(logFilename_).size() == 0)
        QFile::remove(logFilename_);
}

void PivaroConverter::ConvertFiles(Step& step, const QString& csvPath, const QList<ListedFile>& files)
{
    // Case-folded: the names one run writes.
    step = 230; QSet<QString> xmlNames;
    for (const ListedFile& listed : files) {
        FileOutcome file;
        file.Name = listed.name;
        outcome_.Files.append(file);
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        firstError_.file = &outcome_.Files[i];
        summary_->BeginStatement();
        try {
            ConvertListed(step, csvPath, files[i], outcome_.Files[i], xmlNames);
        } catch (...) {
            const qint32 number = CurrentError().Number;
            // 513: the parse already wrote its cause to the report.
            if (number != ErrorNumber::CsvParseFailed)
                LogCurrentError(*logEvts_, step, QString());
            if (number == ErrorNumber::ConversionStopped) {
                firstError_.file = nullptr;
                LogConvertedBeforeStop();
                for (qsizetype next = i + 1; next < files.size(); ++next)
                    outcome_.Files[next].Reason = QStringLiteral("La conversion a été arrêtée avant ce fichier.");
                break;
            }
        }
    }
    firstError_.file = nullptr;
}

void PivaroConverter::ConvertListed(Step& step, const QString& csvPath, const ListedFile& listed, FileOutcome& outcome,
                                    QSet<QString>& xmlNames)
{
    step = 250;
    if (stop_.IsRequested())
        RaiseProgramError(ErrorNumber::ConversionStopped);
    step = 260;
    if (listed.nameNotUtf8)
        RaiseNameNotUtf8(listed.name);
    // Held until the statement is renamed or put back: another run on this folder leaves it alone.
    step = 265; StatementFile statement(csvPath, listed.name, CsvSuffix, *logEvts_);
    if (!statement.Claim()) {
        --listed_;
        return;
    }
    step = 267;
    const auto waiting = [this](const QString& title) {
        progressEvt_.ReportProgress(title, ShownProgress(ProgressDone));
    };
    if (!statement.Settle(QuietTime, SettleLimit, stop_, waiting))
        return;
    const QString xmlName = statement.XmlName();
    if (!Insert(xmlNames, xmlName.toCaseFolded()))
        RaiseXmlNameTaken(xmlName, listed.name);
    if (FileStarted)
        FileStarted(listed.name);
    step = 270; ConvertCsv(statement, Join(xmlFolder_, xmlName));
    step = 280; ++converted_;
    outcome.Converted = true;
    outcome.Factures = summary_->StatementFactures();
    outcome.TotalTTC = summary_->StatementTotalTTC();
}

void PivaroConverter::SumUp(Step& step)
{
    // The statements not converted, stopped ones and those the stop left out too.
    step = 295;
    for (const FileOutcome& file : std::as_const(outcome_.Files))
        if (!file.Converted)
            summary_->StatementFailed(file.Name, file.Reason);
    step = 297;
    try {
        summary_->Write();
    } catch (...) {
        // The statements are converted all the same: the page's failure is a line of its own.
        summaryFailed_ = true;
        const PivaroError e = CurrentError();
        const QString cause = PlatformErrorDescription(e.Number);
        logEvts_->raise_LogError(step.TraceLine() + kCrLf + e.Source,
                                 WithErrorNumber(QStringLiteral("Le récapitulatif ")
                                                     + QDir::toNativeSeparators(ReportFiles::SummaryOf(logFilename_))
                                                     + QStringLiteral(" n'a pas pu être écrit : ")
                                                     + (cause.isEmpty() ? e.Description : cause),
                                                 e.Number));
    }
    if (!summaryFailed_ && summary_->ConvertedCount() > 0)
        outcome_.SummaryFile = ReportFiles::SummaryOf(logFilename_);
    step = 300;
    if (converted_ == listed_) {
        step = 310; LogInfo(kAllConverted.arg(converted_));
    } else {
        step = 330; LogWarning(kSomeFailed.arg(converted_).arg(listed_));
    }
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
    const QStringList names =
        QDir(csvPath + Platform::PathSeparator()).entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
    QList<ListedFile> files;
    const auto add = [&](const QString& name, bool notUtf8) {
        if (StatementFile::IsToConvert(name, CsvSuffix))
            files.append({name, notUtf8});
    };
    for (const QString& name : names)
        add(name, false);
    // The listing leaves out the names it cannot show; such a file must not be passed over in silence.
    for (const QString& name : Platform::UndecodableFileNames(csvPath))
        add(name, true);
    return files;
}

void PivaroConverter::PutBackInterruptedPesFiles()
{
    Step step("PivaroConverter.PutBackInterruptedPesFiles");
    step = 10;
    const QStringList kept =
        QDir(xmlFolder_)
            .entryList({QLatin1Char('*') + EarlierPesFile::KeptSuffix}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : kept) {
        const QString keptPath = Join(xmlFolder_, name);
        try {
            if (EarlierPesFile::PutBackInterrupted(keptPath, step))
                LogInfo(
                    QStringLiteral("Le fichier PES %1, mis de côté par une conversion interrompue, est remis en place.")
                        .arg(QFileInfo(keptPath.chopped(EarlierPesFile::KeptSuffix.size())).fileName()));
        } catch (...) {
            // Tidying up must not stop the run: the report tells what is left.
            LogCurrentError(*logEvts_, step, QString());
        }
    }
}

void PivaroConverter::ConvertCsv(StatementFile& statement, const QString& xmlFilename)
{
    Step step("PivaroConverter.ConvertCsv");
    // Outlives the builder that hands it the invoices while the file is read.
    PESXmlProducer producer;
    WithTrace(step, [&] {
        step = 20; const QString file = statement.Path();
        const QString& name = statement.Name();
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
        statement.KeepEarlierPes(xmlFilename);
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
        // Read, and not yet final: a statement converted already goes no further.
        step = 145; StatementRegister registered(Connection::Shared(), *logEvts_, file, LayoutOf(*builder));
        registered.Refused = [this](const ReleveConverti& row) {
            if (firstError_.file)
                firstError_.file->AlreadyConvertedId = row.Id;
        };
        registered.Check(releve->Numero);
        step = 150; const Subscription xmlProgress = FollowPhase(producer.ProgressEvt(), kXmlPercent);
        step = 160; producer.EndReleveFile(*releve);
        statement.PesFileFinal();
        if (const QString cut = producer.TextsCut().Warning(name); !cut.isEmpty())
            LogWarning(cut);
        step = 170; AddProgress(PhaseShare(kXmlPercent), QString());
        // A statement still being written when it was read (copied from a mail, a share)
        // would be converted in part: it waits for the next run, under its name.
        step = 185;
        if (!parser->FileUnchangedSinceParse())
            RaiseChangedDuringConversion(name);
        // The statement is this run's once its row is in: a desk converting it at the same moment is refused.
        step = 187; registered.Reserve(RegisterRow(xmlFilename, *releve));
        step = 190; statement.Rename();
        step = 195; registered.Done();
        step = 200; LogInfo(QStringLiteral("Fichier ") + name + QStringLiteral(" converti."));
        summary_->StatementConverted({name, xmlFilename, releve->Numero, releve->DateReleve.date()},
                                     builder->EcartsAVerifier());
    });
}

ReleveConverti PivaroConverter::RegisterRow(const QString& xmlFilename, const Releve& releve) const
{
    ReleveConverti row;
    row.DateReleve = releve.DateReleve.date();
    row.FichierPes = xmlFilename;
    row.Factures = summary_->StatementFactures();
    row.TotalHT = summary_->StatementTotalHT();
    row.TotalTVA = summary_->StatementTotalTVA();
    row.TotalTTC = summary_->StatementTotalTTC();
    row.Rapport = logFilename_;
    return row;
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
