#pragma once
#include "model/Tiers.h"
#include "ui/TiersFields.h"

#include <QString>
#include <QWidget>
#include <optional>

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
    // Reads, then adds the party or updates it; a new party without any value
    // is not stored. Inside the caller's transaction: EndSave tells whether it
    // was kept, and only then does a new party keep its identity.
    void Save();
    void EndSave(bool kept);
    // The party as loaded (a new one: its empty values).
    const Tiers& Loaded() const { return loaded_; }

    TiersFields* Fields() const { return fields_; }

private:
    QString Routine(const char* verb) const;

    Party party_;
    TiersFields* fields_;
    TiersPtr edite_;
    Tiers loaded_;
    std::optional<qint32> addedId_;
};

} // namespace pivaro
