#include "base/LibErrors.h"
#include "base/LogEvents.h"
#include "common/CasePrinter.h"
#include "common/ErrorExpectations.h"
#include "common/RecordingUserInterface.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace pivaro {
namespace {

using testing::CatchError;
using testing::RecordingUserInterface;
using testing::Trace;

PivaroError ErrorWithSource(const QString& source)
{
    PivaroError e(516, QStringLiteral("Mauvais format de nombre."), source);
    e.HelpFile = QStringLiteral("pivaro.chm");
    e.HelpContext = 42;
    return e;
}

// A routine X.Y that fails at step 40 with `error`, ending with PropagateError.
[[noreturn]] void FailAtStep40(const std::function<void()>& error)
{
    Step step("X.Y");
    try {
        step = 40; error();
        throw std::logic_error("unreachable");
    } catch (...) {
        PropagateError(step);
    }
}

TEST(PropagateError, PutsItsTraceLineFirst)
{
    const struct
    {
        QString oldSource;
        QString newSource;
    } cases[] = {
        {QString(), QStringLiteral("X.Y (line 40)")},
        {QStringLiteral("Pivaro"), Trace({"X.Y (line 40)", "Pivaro"})},
        {Trace({"A.B (line 10)", "Pivaro"}), Trace({"X.Y (line 40)", "A.B (line 10)", "Pivaro"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oldSource.toStdString());
        const PivaroError e = CatchError([&] { FailAtStep40([&] { throw ErrorWithSource(c.oldSource); }); });
        EXPECT_EQ(e.Source, c.newSource);
        EXPECT_EQ(e.Number, 516);
        EXPECT_EQ(e.Description, QStringLiteral("Mauvais format de nombre."));
        EXPECT_EQ(e.HelpFile, QStringLiteral("pivaro.chm"));
        EXPECT_EQ(e.HelpContext, 42);
    }
}

TEST(PropagateError, NamesEveryRoutineOnTheWay)
{
    const PivaroError e = CatchError([] {
        Step outer("Outer.Run");
        try {
            outer = 160;
            FailAtStep40([] { RaisePlatformError(PlatformError::DivisionByZero); });
        } catch (...) {
            PropagateError(outer);
        }
    });
    EXPECT_EQ(e.Number, 11);
    EXPECT_EQ(e.Description, QStringLiteral("Division par zéro"));
    EXPECT_EQ(e.Source, Trace({"Outer.Run (line 160)", "X.Y (line 40)", "Pivaro"}));
}

TEST(PropagateError, TakesARoutineNameKnownAtRunTime)
{
    const PivaroError e = CatchError([] {
        Step step(QStringLiteral("AmexReleveBuilder") + QStringLiteral(".myCsvParser__ReadLine"));
        try {
            step = 70; RaisePlatformError(PlatformError::TypeMismatch);
        } catch (...) {
            PropagateError(step);
        }
    });
    EXPECT_EQ(e.Source, Trace({"AmexReleveBuilder.myCsvParser__ReadLine (line 70)", "Pivaro"}));
}

// Exceptions of the libraries reach the trace as the platform error they stand for.
struct MappingCase
{
    const char* name;
    std::function<void()> raise;
    qint32 number;
    const char* description;
};
void PrintTo(const MappingCase& c, std::ostream* os) { pivaro::testing::PrintCaseText(c.name, os); }

class ForeignException : public ::testing::TestWithParam<MappingCase>
{};

TEST_P(ForeignException, BecomesAFrenchPlatformError)
{
    const MappingCase& c = GetParam();
    const PivaroError e = CatchError([&] { FailAtStep40(c.raise); });
    EXPECT_EQ(e.Number, c.number);
    EXPECT_EQ(e.Description, QString::fromUtf8(c.description));
    EXPECT_EQ(e.Source, Trace({"X.Y (line 40)", "Pivaro"}));
}

std::system_error SystemError(int e) { return std::system_error(e, std::generic_category(), "english text"); }

INSTANTIATE_TEST_SUITE_P(
    Causes, ForeignException,
    ::testing::Values(
        MappingCase{"OutOfRange", [] { throw std::out_of_range("vector::at"); }, 9,
                    "L'indice n'appartient pas à la sélection"},
        MappingCase{"Overflow", [] { throw std::overflow_error("overflow"); }, 6, "Dépassement de capacité"},
        MappingCase{"InvalidArgument", [] { throw std::invalid_argument("stoi"); }, 13, "Incompatibilité de type"},
        MappingCase{"BadAlloc", [] { throw std::bad_alloc(); }, 7, "Mémoire insuffisante"},
        MappingCase{"NotFound", [] { throw SystemError(ENOENT); }, 53, "Fichier introuvable"},
        MappingCase{"Exists", [] { throw SystemError(EEXIST); }, 58, "Ce fichier existe déjà"},
        MappingCase{"DiskFull", [] { throw SystemError(ENOSPC); }, 61, "Disque plein"},
        MappingCase{"Permission", [] { throw SystemError(EACCES); }, 70, "Permission refusée"},
        MappingCase{"NotADirectory", [] { throw SystemError(ENOTDIR); }, 76, "Chemin d'accès introuvable"},
        MappingCase{"OtherFileFailure", [] { throw SystemError(EIO); }, 75, "Erreur d'accès chemin/fichier"},
        MappingCase{"Filesystem", [] { std::filesystem::create_directory("/nonexistent-pivaro-folder/sub"); }, 76,
#ifdef _WIN32
                    "Impossible d'accéder au fichier \\nonexistent-pivaro-folder\\sub : Chemin d'accès introuvable"},
#else
                    "Impossible d'accéder au fichier /nonexistent-pivaro-folder/sub : Chemin d'accès introuvable"},
#endif
        MappingCase{"EnglishRuntimeError", [] { throw std::runtime_error("something failed"); }, 5,
                    "Argument ou appel de procédure incorrect"},
        MappingCase{"NotAnException", [] { throw 42; }, 5, "Argument ou appel de procédure incorrect"}),
    [](const ::testing::TestParamInfo<MappingCase>& info) { return std::string(info.param.name); });

TEST(RaiseError, ReplacesTheErrorAndKeepsItsTrace)
{
    const PivaroError e = CatchError([] {
        Step step("frmAdministration.SaveFournisseurs");
        try {
            step = 90;
            throw PivaroError(3022, QStringLiteral("duplicate"), Trace({"Connection.AddTiers (line 50)", "Pivaro"}));
        } catch (...) {
            RaiseError(step, 514, QStringLiteral("Un fournisseur portant le même nom (X) est déjà présent."));
        }
    });
    EXPECT_EQ(e.Number, 514);
    EXPECT_EQ(e.Description, QStringLiteral("Un fournisseur portant le même nom (X) est déjà présent."));
    EXPECT_EQ(e.Source,
              Trace({"frmAdministration.SaveFournisseurs (line 90)", "Connection.AddTiers (line 50)", "Pivaro"}));
}

TEST(WithTrace, RunsOnFailureInTheHandlerBeforeItsTraceLine)
{
    Step step("Schema.CreateDatabase");
    int failures = 0;
    QString sourceSeen;
    const auto onFailure = [&] {
        ++failures;
        sourceSeen = CurrentError().Source;
    };
    const PivaroError e = CatchError([&] {
        WithTrace(step, onFailure, [&] {
            step = 30; RaisePlatformError(PlatformError::DiskFull);
        });
    });
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(sourceSeen, QStringLiteral("Pivaro"));
    EXPECT_EQ(e.Number, 61);
    EXPECT_EQ(e.Source, Trace({"Schema.CreateDatabase (line 30)", "Pivaro"}));

    const int result = WithTrace(step, onFailure, [&] {
        step = 10; return 42;
    });
    EXPECT_EQ(result, 42);
    EXPECT_EQ(failures, 1);
}

TEST(WithTrace, AnErrorRaisedOnFailureGoesUpInItsPlaceWithOneTraceLine)
{
    Step step("frmAdministration.SaveFournisseurs");
    const auto nameTaken = [&] {
        RaiseError(step, 514, QStringLiteral("Un fournisseur portant le même nom (X) est déjà présent."));
    };
    const PivaroError e = CatchError([&] {
        WithTrace(step, nameTaken, [&] {
            step = 50;
            throw PivaroError(3022, QStringLiteral("duplicate"), Trace({"Connection.AddTiers (line 50)", "Pivaro"}));
        });
    });
    EXPECT_EQ(e.Number, 514);
    EXPECT_EQ(e.Source,
              Trace({"frmAdministration.SaveFournisseurs (line 50)", "Connection.AddTiers (line 50)", "Pivaro"}));
}

TEST(RaiseFileError, NamesWhatWentWrongWithThePath)
{
    QTemporaryDir tmp;
    const QString existing = tmp.filePath(QStringLiteral("report.txt"));
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const struct
    {
        QString path;
        int errnoValue;
        qint32 number;
    } cases[] = {
        {tmp.filePath(QStringLiteral("missing.csv")), 0, 53},
        {tmp.filePath(QStringLiteral("missing.csv")), ENOENT, 53},
        {tmp.filePath(QStringLiteral("no/such/folder.csv")), ENOENT, 76},
        {existing, EEXIST, 58},
        {existing, ENOSPC, 61},
        {existing, EACCES, 70},
        {existing, EROFS, 70},
        {existing, 0, 75},
        {existing, EIO, 75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " errno " + std::to_string(c.errnoValue));
        const PivaroError e = CatchError([&] { RaiseFileError(c.path, FileAccess::Read, c.errnoValue); });
        EXPECT_EQ(e.Number, c.number);
        EXPECT_EQ(e.Description, QStringLiteral("Impossible de lire le fichier ") + QDir::toNativeSeparators(c.path)
                                     + QStringLiteral(" : ") + PlatformErrorDescription(c.number));
        EXPECT_FALSE(PlatformErrorDescription(c.number).isEmpty());
        EXPECT_EQ(e.Source, QStringLiteral("Pivaro"));
    }
}

class ShowingErrors : public ::testing::Test
{
protected:
    RecordingUserInterface ui_;
};

TEST_F(ShowingErrors, ShowErrorShowsDescriptionNumberAndTrace)
{
    Step step("frmMain.butConvert_Click");
    try {
        step = 30;
        throw PivaroError(515, QStringLiteral("Format de fichier CSV non reconnu."),
                          Trace({"CsvFormatDetector.Detecte (line 60)", "Pivaro"}));
    } catch (...) {
        ShowError(step);
    }
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].message, QStringLiteral("Format de fichier CSV non reconnu. (515)"));
    EXPECT_EQ(ui_.shown[0].trace,
              Trace({"frmMain.butConvert_Click (line 30)", "CsvFormatDetector.Detecte (line 60)", "Pivaro"}));
    EXPECT_EQ(ui_.shown[0].level, UserInterface::Level::Error);
}

TEST_F(ShowingErrors, ShowErrorMessageShowsTheDescriptionAlone)
{
    try {
        throw PivaroError(517, QStringLiteral("Le CFI 12 existe déjà."));
    } catch (...) {
        ShowErrorMessage();
    }
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].message, QStringLiteral("Le CFI 12 existe déjà."));
    EXPECT_TRUE(ui_.shown[0].trace.isEmpty());
    EXPECT_EQ(ui_.shown[0].level, UserInterface::Level::Error);
}

TEST_F(ShowingErrors, AFailingMessageBoxDoesNotEscapeTheHandler)
{
    struct FailingUserInterface : RecordingUserInterface
    {
        void ShowLogMessage(const QString&, const QString&, Level) override { throw std::runtime_error("no display"); }
    } failing;
    Step step("Program.Main");
    try {
        throw PivaroError(53, QStringLiteral("Fichier introuvable"));
    } catch (...) {
        EXPECT_NO_THROW(ShowError(step));
        EXPECT_NO_THROW(ShowErrorMessage());
    }
}

TEST_F(ShowingErrors, ShowingErrorGivesWhatAfterShownGivesOnceTheFailureIsShown)
{
    Step step("Program.Main");
    std::vector<std::size_t> shownBefore;
    const auto afterShown = [&] {
        shownBefore.push_back(ui_.shown.size());
        return 2;
    };
    const int failed = ShowingError(step, afterShown, [&]() -> int {
        step = 90; RaisePlatformError(PlatformError::FileNotFound);
    });
    EXPECT_EQ(failed, 2);
    EXPECT_EQ(shownBefore, std::vector<std::size_t>{1});
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].message, QStringLiteral("Fichier introuvable (53)"));
    EXPECT_EQ(ui_.shown[0].trace, Trace({"Program.Main (line 90)", "Pivaro"}));

    const int succeeded = ShowingError(step, afterShown, [&] {
        step = 100; return 0;
    });
    EXPECT_EQ(succeeded, 0);
    EXPECT_EQ(shownBefore.size(), 1u);
    EXPECT_EQ(ui_.shown.size(), 1u);
}

class RecordingLog : public LogListener
{
public:
    void LogError(const QString& source, const QString& message) override
    {
        sources.append(source);
        messages.append(message);
    }
    QStringList sources;
    QStringList messages;
};

TEST(LogCurrentError, LogsTheDescriptionContextNumberAndTrace)
{
    const struct
    {
        qint32 number;
        const char* description;
        QString context;
        const char* message;
    } cases[] = {
        {515, "Format de fichier CSV non reconnu.", QString(), "Format de fichier CSV non reconnu. (515)"},
        {516, "Mauvais format de nombre.", QStringLiteral("(Ligne dans Csv: 7)"),
         "Mauvais format de nombre. (Ligne dans Csv: 7) (516)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        LogEvents evts;
        RecordingLog log;
        const Subscription listening = evts.Attach(&log);
        Step step("CsvFormatDetector.myCsvParser__ReadLine");
        try {
            step = 100; throw PivaroError(c.number, QString::fromUtf8(c.description));
        } catch (...) {
            LogCurrentError(evts, step, c.context);
        }
        EXPECT_EQ(log.messages, QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(log.sources, QStringList{Trace({"CsvFormatDetector.myCsvParser__ReadLine (line 100)", "Pivaro"})});
    }
}

} // namespace
} // namespace pivaro
