#pragma once
// Shared by the administration window's tests: a program folder with its
// reference database, the window shown offscreen, its controls by name.
#include "app/Program.h"
#include "common/ErrorExpectations.h"
#include "ui/FolderBrowser.h"
#include "ui/UiTestSupport.h"
#include "ui/frmAdministration.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace pivaro::testing {

// The administration window over a program folder, the recording interface answering its questions.
class AdministrationTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        Program::RunMode = Program::Mode::MainMenu;
    }
    void TearDown() override
    {
        window.reset();
        Program::RunMode = Program::Mode::MainMenu;
        ProgramFolderTest::TearDown();
    }

    frmAdministration& Open()
    {
        window = std::make_unique<frmAdministration>();
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }
    bool IsOpen() const { return window && window->isVisible(); }

    template <class W = QWidget> W* Find(const QString& name) const
    {
        W* w = window->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    QLineEdit* Field(const QString& name) const { return Find<QLineEdit>(name); }
    QPushButton* Button(const QString& name) const { return Find<QPushButton>(name); }
    QListWidget* List(const QString& name) const { return Find<QListWidget>(name); }
    FolderBrowser* XmlFolder() const { return Find<FolderBrowser>(QStringLiteral("fbParamXmlFolder")); }

    void ShowTab(int index) { Find<QTabWidget>(QStringLiteral("tabs"))->setCurrentIndex(index); }

    // A click as the user makes it: the focus moves first, then the control reacts.
    static void Click(QWidget* control)
    {
        QTest::mouseClick(control, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    static void ClickRow(QListWidget* list, int row)
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        QCoreApplication::processEvents();
    }
    // Replaces the text of a field by typing.
    static void Type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    void Ok() { Click(Button(QStringLiteral("butOk"))); }

    // Every text field of one party's tab, by what it holds.
    struct PartyValues
    {
        QString nom, siret, rcs, adr1, cp, ville, pays;
    };
    void FillParty(const QString& suffix, const PartyValues& v)
    {
        const bool isCfi = suffix == QLatin1String("CFI");
        Field(QStringLiteral("fldNom") + suffix)->setText(v.nom);
        Field((isCfi ? QStringLiteral("fldNum") : QStringLiteral("fldSiret")) + suffix)->setText(v.siret);
        Field(QStringLiteral("fldRcs") + suffix)->setText(v.rcs);
        Field(QStringLiteral("fldAdr1") + suffix)->setText(v.adr1);
        Field((suffix == QLatin1String("Emetteur") ? QStringLiteral("fldCP") : QStringLiteral("fldCp")) + suffix)
            ->setText(v.cp);
        Field(QStringLiteral("fldVille") + suffix)->setText(v.ville);
        Field(QStringLiteral("fldPays") + suffix)->setText(v.pays);
    }
    static PartyValues Complete(const QString& nom, const QString& number = QStringLiteral("73282932000074"))
    {
        return {nom,
                number,
                QStringLiteral("RCS B 1"),
                QStringLiteral("1 rue Haute"),
                QStringLiteral("35000"),
                QStringLiteral("Rennes"),
                QString()};
    }

    // The messages shown, without the questions.
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& s : ui.shown)
            texts.append(s.message);
        return texts;
    }

    std::unique_ptr<frmAdministration> window;
};

} // namespace pivaro::testing
