#pragma once
#include <QString>
#include <QStringView>

namespace pivaro {

// Makes the texts of many short-lived objects (the invoices and lines of a
// statement) in shared blocks: one allocation for a few hundred texts, and
// none freed piece by piece. Each text is a QString like any other: it holds
// its block as a copy of the block would, so the block goes with its last
// text, whichever thread drops it, and a text changed is copied out first.
// A text that outlives its objects keeps its whole block: long-lived texts
// (the parties') are made elsewhere.
class TextArena
{
public:
    // A text equal to `value`: empty and null as `value` is.
    QString Copy(QStringView value);

private:
    QString block_;
    qsizetype used_ = 0;
};

} // namespace pivaro
