#pragma once
#include "model/Tiers.h"

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace pivaro {

class DirectoryButton;

// The fields of one third party (name, number, address, country) with their
// labels and required marks, as the four party tabs of the administration
// window show them.
class TiersFields : public QWidget
{
    Q_OBJECT

public:
    // What differs between the four tabs.
    struct Kind
    {
        QString suffix;     // of the control names: "Emetteur", "Debiteur", "CFI", "Fournisseur"
        bool isCfi = false; // the number ("N° CFI :") comes first and is always required
        bool showRcs = true;
        QString postalCodeName; // "CP" on the issuer's tab, "Cp" elsewhere
    };
    static Kind Emetteur();
    static Kind Debiteur();
    static Kind CFI();
    static Kind Fournisseur();

    TiersFields(const Kind& kind, QWidget* parent = nullptr);

    // Shows the party's values; the country is empty for -1.
    void Fill(const Tiers& t);
    // Copies the fields, untrimmed, into the party; a blank country is -1, a
    // country that is not a whole number fails with the conversion error.
    void Read(Tiers& t) const;

    // The fields that a choice in the company directory fills.
    enum class Member { Siret, Rcs, Adr1, Adr2, Adr3, Cp, Ville, Pays };
    QString Text(Member member) const;
    // The field's name as the user sees it.
    QString Label(Member member) const;
    // Puts `text` in the field as typing it would: cut at the field's length (with no blank left at the
    // cut), and an edit of the user's.
    void Type(Member member, const QString& text);
    bool ShowsRcs() const { return showRcs_; }
    // On the issuer, public body and supplier tabs; nullptr on the CFI tab.
    DirectoryButton* Directory() const { return directory_; }

    QLineEdit* NameField() const { return name_; }
    QLineEdit* SiretField() const { return siret_.edit; }
    QLineEdit* PostcodeField() const { return cp_.edit; }

    // Marks each required field that the fields leave empty for a party like
    // `t` (a mark and a tooltip), until it is filled; the first of them in
    // the order of the tab, nullptr when none is empty.
    QLineEdit* MarkMissing(const Tiers& t);

    // The legends of the red and magenta marks, for the tab to place.
    static QList<QLabel*> RequiredLegends(QWidget* parent);

signals:
    // Any field's text changed, by the user or by Fill.
    void Changed();

private:
    struct Field
    {
        QLineEdit* edit;
        int maxLength;
        QLabel* missing = nullptr; // the mark of a required field left empty
    };
    static void SetText(const Field& field, const QString& text);
    static void SetMissing(const Field& field, bool missing);
    const Field& FieldOf(Member member) const;

    Field nom_, siret_, rcs_, adr1_, adr2_, adr3_, cp_, ville_, pays_;
    QLineEdit* name_ = nullptr;
    bool isCfi_ = false;
    bool showRcs_ = true;
    DirectoryButton* directory_ = nullptr;
};

} // namespace pivaro
