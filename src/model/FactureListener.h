#pragma once
#include "model/Releve.h"

namespace pivaro {

// Told of each invoice of a statement as soon as no later line of the file can
// change it, while the file is still read: a writer puts it out, and the
// builder lets its memory go when the call returns.
class FactureListener
{
public:
    virtual ~FactureListener() = default;
    // `releve`'s header is complete, and every invoice before `facture` was told first.
    virtual void OnFactureComplete(const Releve& releve, const FacturePtr& facture) = 0;
};

} // namespace pivaro
