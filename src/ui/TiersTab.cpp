/*
 * Edits one party, an issuer or a public body, through a form. Load fetches the party or makes a
 * blank one, Fill shows it, Read copies the fields back and Save writes it through the shared
 * connection. A new row's id waits in addedId_ until EndSave learns whether the caller's
 * transaction was kept.
 */
#include "ui/TiersTab.h"

#include "base/LibErrors.h"
#include "store/Connection.h"
#include "ui/FormLayout.h"

#include <QLabel>
#include <QVBoxLayout>

namespace pivaro {

TiersTab::TiersTab(Party party, QWidget* parent)
    : QWidget(parent), party_(party),
      fields_(new TiersFields(party == Party::Emetteur ? TiersFields::Emetteur() : TiersFields::Debiteur(), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(FormLayout::Pixels(360, this), FormLayout::Pixels(240, this),
                               FormLayout::Pixels(360, this), FormLayout::Pixels(180, this));
    layout->addWidget(fields_);
    layout->addStretch();
    for (QLabel* legend : TiersFields::RequiredLegends(this))
        layout->addWidget(legend);
}

QString TiersTab::Routine(const char* verb) const
{
    return QStringLiteral("frmAdministration.") + QLatin1String(verb)
           + (party_ == Party::Emetteur ? QStringLiteral("Emetteur") : QStringLiteral("Debiteur"));
}

void TiersTab::Load()
{
    Step step(Routine("Load"));
    WithTrace(step, [&] {
        step = 10;
        // A party already loaded is kept, so a second call does not replace what Read has put in
        // it.
        if (edite_)
            return;
        step = 20; Connection& connection = Connection::Shared();
        edite_ = party_ == Party::Emetteur ? connection.GetEmetteur() : connection.GetCollectivite();
        step = 30;
        if (!edite_) {
            edite_ = std::make_shared<Tiers>();
            edite_->typTiers = party_ == Party::Emetteur ? TypTiersEmetteur : TypTiersCollectivite;
        }
        // Copied once the type is set, so a new party left blank still equals loaded_ and Save
        // does not add it.
        loaded_ = *edite_;
    });
}

void TiersTab::Fill()
{
    Step step(Routine("Fill"));
    WithTrace(step, [&] {
        step = 10;
        if (edite_)
            fields_->Fill(*edite_);
    });
}

void TiersTab::Read()
{
    Step step(Routine("Read"));
    WithTrace(step, [&] {
        step = 10;
        if (edite_)
            fields_->Read(*edite_);
    });
}

void TiersTab::Save()
{
    Step step(Routine("Save"));
    WithTrace(step, [&] {
        step = 10;
        if (!edite_)
            return;
        step = 20; fields_->Read(*edite_);
        step = 30;
        // An InternalId of -1 marks a party without a row; one that has a row is updated even when
        // nothing changed.
        if (edite_->InternalId != -1)
            Connection::Shared().UpdateTiers(*edite_);
        else if (*edite_ != loaded_)
            addedId_ = Connection::Shared().AddTiers(*edite_);
    });
}

void TiersTab::EndSave(bool kept)
{
    // When not kept, a new party stays at -1 and loaded_ keeps the earlier values, so the next
    // Save adds it again.
    if (kept && edite_) {
        if (addedId_)
            edite_->InternalId = *addedId_;
        loaded_ = *edite_;
    }
    addedId_.reset();
}

} // namespace pivaro
