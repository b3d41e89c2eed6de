#pragma once
#include "store/ReleveConverti.h"

#include <QString>
#include <functional>

namespace pivaro {

class Connection;
class LogEvents;

// The register's part in one statement's conversion, so that a statement is
// paid once: refused before its PES file is made final when the register
// holds it already (the same bytes under any name, or the same layout and
// number); reserved by its row once the PES file is final, the database's
// unique keys deciding between two desks at once; the row marked done once
// the statement has its converted name. A reservation not marked done goes
// with this object, so a statement not converted leaves no row. A row that a
// run stopped before its rename left (the process killed) is that very file's:
// the next run removes it and converts the statement again.
class StatementRegister
{
public:
    // `path`: the CSV file, whose bytes are read by Check.
    StatementRegister(Connection& connection, LogEvents& logEvts, const QString& path, const QString& format);
    ~StatementRegister();
    StatementRegister(const StatementRegister&) = delete;
    StatementRegister& operator=(const StatementRegister&) = delete;

    // Told the row that refuses the statement, before the refusal is raised.
    std::function<void(const ReleveConverti& registered)> Refused;

    // After the statement is read. Fails with 530 and the reason when it is registered.
    void Check(const QString& numero);
    // Once the PES file is final: `row` with its statement's values (the
    // layout, number, file and bytes are this object's). Fails with 530 as
    // Check when another desk has just registered the statement.
    void Reserve(ReleveConverti row);
    // The statement has its converted name; a failure to say so is only reported.
    void Done() noexcept;

private:
    [[noreturn]] void Refuse(const ReleveConverti& registered);

    Connection& connection_;
    LogEvents& logEvts_;
    QString path_;
    QString format_;
    QString numero_;
    QString sha256_;
    qint64 reserved_ = -1; // the row inserted and not yet done
};

} // namespace pivaro
