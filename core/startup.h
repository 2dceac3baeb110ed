#pragma once

#include "platform/db/connection.h"

#include <QSqlDatabase>
#include <QString>

namespace core {

// The message of a failed start: the database could not be reached.
QString msgSinBaseDeDatos();
// The same message followed by the cause found (vt::db::openFailureCause()).
QString msgSinBaseDeDatos(const QString& causa);

// The message of a start on a database upgraded by a later version of the
// program: this one does not work on it.
QString msgBaseMasReciente(int versionBase);

// The message of a start on a database made by an earlier version: what it lacks
// (the first few) and the command that brings it up to date.
QString msgBaseAnterior(const QString& iniLine, const QStringList& faltan);

// The program's two connections: Cnn to the shared database named by the first
// line of BaseDeDatos.ini, Cnn2 to the local installation's own file.
struct Connections {
    QSqlDatabase cnn;
    QSqlDatabase cnn2;
};

// Names under which the two connections are registered.
QString cnnName();
QString cnn2Name();

// Opens both connections as the program starts: both on the local file, then the
// first line of BaseDeDatos.ini is read and Cnn re-pointed there. Throws
// vt::BusinessError with msgSinBaseDeDatos() when the ini is missing or empty or
// the shared database cannot be opened (with the cause found); with
// msgBaseMasReciente() when its version mark is later than this program's; with
// msgBaseAnterior() when it lacks a table, view, index, trigger or function this
// version needs or its mark is earlier; with another text when the local file
// itself cannot be opened.
// `timeouts` bound how long both connections wait (the installation's settings).
Connections openConnections(const QString& installDir, const QString& databasePassword,
                            const vt::db::Timeouts& timeouts = {});

// The first line of BaseDeDatos.ini, used as it stands; nullopt-like empty string
// with ok=false when the file is missing or its first line empty.
QString readIniFirstLine(const QString& installDir, bool* ok);

// The closing snapshot of payables and receivables: one row in
// Tbl_Hist_CuentasXPagarXCobrar dated now, 0 for an empty side. Failures are
// logged and swallowed: the program closes all the same.
bool writeClosingSnapshot(const QSqlDatabase& cnn);

} // namespace core
