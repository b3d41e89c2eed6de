#pragma once
#include "builders/PartyToComplete.h"
#include "model/FactureListener.h"
#include "model/Releve.h"

#include <QStringList>
#include <memory>

namespace pivaro {

class CsvParser;

// What the batch driver knows of a statement builder.
class IReleveBuilder
{
public:
    virtual ~IReleveBuilder() = default;
    // Attaches the builder to the parser whose events it receives.
    virtual void SetCsvParser(std::shared_ptr<CsvParser> parser) = 0;
    // The statement built by the last parse (nullptr before the first one).
    // With a listener, it holds only the invoices not handed to it.
    virtual RelevePtr GetReleve() = 0;
    // Hands each invoice to `listener` as soon as it is complete, when the
    // file lets that be known; nullptr keeps every invoice in the statement.
    virtual void SetFactureListener(FactureListener* listener) = 0;
    // The parties that the last parse found missing or incomplete, each once, in the order met.
    virtual PartiesToComplete PartiesACompleter() const = 0;
    // The warnings of the last parse on invoices whose own figures disagree
    // ("Facture F1 du fournisseur X : total HT 99,00 € et lignes 62,00 €"), in the order met.
    virtual QStringList EcartsAVerifier() const = 0;
};

using IReleveBuilderPtr = std::shared_ptr<IReleveBuilder>;

} // namespace pivaro
