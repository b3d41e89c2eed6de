#pragma once
#include "model/Tiers.h"
#include "ui/TiersFields.h"

#include <QString>
#include <QWidget>

namespace pivaro {

// The tab of the one card issuer or the one public body.
class TiersTab : public QWidget
{
public:
    enum class Party { Emetteur, Debiteur };

    TiersTab(Party party, QWidget* parent = nullptr);

    // The party being edited; absent until loaded.
    TiersPtr Edite() const { return edite_; }

    // From the database, or a new party of the right type when there is none.
    void Load();
    void Fill();
    // Copies the fields into the party, when there is one.
    void Read();
    // Reads, then adds the party (keeping its new identity) or updates it.
    void Save();

    TiersFields* Fields() const { return fields_; }

private:
    QString Routine(const char* verb) const;

    Party party_;
    TiersFields* fields_;
    TiersPtr edite_;
};

} // namespace pivaro
