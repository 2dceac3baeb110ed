/*
 * Opens the program's database connections at start and refuses shared databases this version
 * cannot work on. It also writes the closing payables-and-receivables snapshot. openConnections
 * opens Cnn and Cnn2 on the local file, then re-points Cnn at the shared database named by
 * BaseDeDatos.ini. It checks that database with a test query, its stored version mark and its list
 * of missing objects. Each refusal closes Cnn and throws BusinessError carrying one of the msg*
 * texts.
 */
#include "core/startup.h"

#include "platform/clock.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/schema_loader.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/logging.h"

#include <QDir>
#include <QFile>

namespace core {

QString msgSinBaseDeDatos() {
    return QStringLiteral(
        "No ha sido posible accesar la base de datos, por favor checa la configuración de red, gracias");
}

QString msgSinBaseDeDatos(const QString& causa) {
    return msgSinBaseDeDatos() + QStringLiteral("\n\nCausa: ") + causa + u'.';
}

QString msgBaseMasReciente(int versionBase) {
    return QStringLiteral(
               "La base de datos fue actualizada por una versión más reciente de este programa (datos de la "
               "versión %1; este programa trabaja con la %2). Para no dañar sus datos, este programa no "
               "trabaja "
               "en ella: instala en esta estación la misma versión que en las demás, gracias.")
        .arg(versionBase)
        .arg(vt::db::kSchemaVersion);
}

// Lists at most five missing names, each with its first word (the object kind) dropped by
// section(). Seven missing objects give five names and "…)". Three give all three and ")".
QString msgBaseAnterior(const QString& iniLine, const QStringList& faltan) {
    const bool pg = vt::db::specFromIniLine(iniLine).engine == vt::db::Engine::PostgreSQL;
    QStringList nombres;
    for (const QString& f : faltan.mid(0, 5))
        nombres << f.section(u' ', 1);
    return QStringLiteral(
               "La base de datos es de una versión anterior a la de este programa%1%2. "
               "Para actualizarla, cierra el programa en todas las estaciones y ejecuta el programa "
               "vorlim-dbinit que viene con esta versión:\n\nvorlim-dbinit --upgrade %3 %4\n\n"
               "Tus datos se conservan.")
        .arg(nombres.isEmpty() ? QString()
                               : QStringLiteral(" (le falta: %1").arg(nombres.join(QStringLiteral(", "))),
             nombres.isEmpty()   ? QString()
             : faltan.size() > 5 ? QStringLiteral("…)")
                                 : QStringLiteral(")"),
             pg ? QStringLiteral("--postgresql") : QStringLiteral("--folder"),
             pg ? iniLine : u'"' + iniLine + u'"');
}

QString cnnName() {
    return QStringLiteral("Cnn");
}

QString cnn2Name() {
    return QStringLiteral("Cnn2");
}

// ok is cleared first, so every early return reports failure. Only the first line is read. Its
// trailing \n and then \r are cut, so both LF and CRLF files give the same text.
QString readIniFirstLine(const QString& installDir, bool* ok) {
    *ok = false;
    QFile f(QDir(installDir).filePath(QStringLiteral("BaseDeDatos.ini")));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QString line = QString::fromUtf8(f.readLine());
    if (line.endsWith(u'\n'))
        line.chop(1);
    if (line.endsWith(u'\r'))
        line.chop(1);
    *ok = !line.isEmpty();
    return line;
}

Connections openConnections(const QString& installDir, const QString& databasePassword,
                            const vt::db::Timeouts& timeouts) {
    vt::db::ConnectionSpec local = vt::db::localSpec(installDir);
    local.timeouts = timeouts;
    Connections c;
    try {
        // Both names are first opened on the local file. A failure here is reported with the local
        // file's path rather than the network message.
        c.cnn = vt::db::open(local, cnnName());
        c.cnn2 = vt::db::open(local, cnn2Name());
    } catch (const vt::DbError& e) {
        qCWarning(lcCore) << "local database:" << e.text();
        throw vt::BusinessError(
            QStringLiteral("No se pudo abrir la base de datos local de la instalación (%1), gracias")
                .arg(local.sqliteFile));
    }
    bool ok = false;
    const QString line = readIniFirstLine(installDir, &ok);
    if (!ok) {
        qCWarning(lcCore) << "BaseDeDatos.ini is missing or its first line is empty";
        throw vt::BusinessError(msgSinBaseDeDatos(
            QStringLiteral("falta el archivo BaseDeDatos.ini en %1 o su primera línea está vacía")
                .arg(installDir)));
    }
    vt::db::ConnectionSpec shared;
    try {
        shared = vt::db::specFromIniLine(line, databasePassword);
    } catch (const vt::DbError& e) {
        throw vt::BusinessError(msgSinBaseDeDatos(e.text()));
    }
    shared.timeouts = timeouts;
    // The struct's handle is dropped before the name is reopened on the shared spec, so c.cnn does
    // not keep the local registration alive.
    c.cnn = QSqlDatabase();
    bool opened = false;
    try {
        c.cnn = vt::db::open(shared, cnnName());
        // opened tells apart a database that could not be reached from one that opened but lacks
        // tbl_app_configuracion. Each case gets its own cause in the message.
        opened = true;
        // A file that opens but is not the store's database fails here, not later.
        vt::db::Query(c.cnn, QStringLiteral("SELECT count(*) FROM tbl_app_configuracion")).scalar();
    } catch (const vt::DbError& e) {
        qCWarning(lcCore) << "shared database" << vt::db::describe(shared) << ":" << e.text();
        c.cnn = QSqlDatabase();
        vt::db::close(cnnName());
        throw vt::BusinessError(msgSinBaseDeDatos(
            opened ? QStringLiteral("%1 no es la base de datos de la tienda").arg(vt::db::describe(shared))
                   : vt::db::openFailureCause(shared)));
    }
    // A program older than the database does not write into it.
    int version = vt::db::kSchemaVersion;
    // When the version cannot be read, it stays equal to this program's, so the decision falls to
    // missingObjects below.
    try {
        version = vt::db::storedSchemaVersion(c.cnn);
    } catch (const vt::DbError& e) {
        qCWarning(lcCore) << "the shared database's version could not be read:" << e.text();
    }
    // A later mark closes Cnn and refuses the start before anything is written.
    if (version > vt::db::kSchemaVersion) {
        qCWarning(lcCore) << "shared database" << vt::db::describe(shared) << "is of version" << version;
        c.cnn = QSqlDatabase();
        vt::db::close(cnnName());
        throw vt::BusinessError(msgBaseMasReciente(version));
    }
    // A database made by an earlier version lacks what this one reads: said once
    // here, with the way to bring it up to date, rather than by each screen.
    QStringList faltan;
    // A failure to list objects leaves the list empty. An earlier version mark alone still
    // triggers the message below.
    try {
        faltan = vt::db::missingObjects(c.cnn);
    } catch (const vt::DbError& e) {
        qCWarning(lcCore) << "the shared database's objects could not be listed:" << e.text();
    }
    if (!faltan.isEmpty() || version < vt::db::kSchemaVersion) {
        qCWarning(lcCore) << "shared database" << vt::db::describe(shared) << "lacks" << faltan;
        c.cnn = QSqlDatabase();
        vt::db::close(cnnName());
        // Cnn is closed before throwing, so no connection to an outdated database stays
        // registered.
        throw vt::BusinessError(msgBaseAnterior(line, faltan));
    }
    return c;
}

// Sums both balances and inserts one row inside one transaction, so a failure leaves no partial
// row. DbError is caught and logged, and false is returned.
bool writeClosingSnapshot(const QSqlDatabase& cnn) {
    try {
        vt::db::Transaction tx(cnn);
        vt::db::Query pagar(cnn,
                            QStringLiteral("SELECT sum(Saldo) AS TotalPagar FROM TblCtrl_CuentasxPagar"));
        // A NULL sum, as on an empty table, converts to 0 through toLongLong. The side is then
        // recorded as zero.
        const vt::Money totalPagar = vt::Money::fromUnits(pagar.scalar().toLongLong());
        pagar.finish();
        vt::db::Query cobrar(cnn, QStringLiteral("SELECT sum(Saldo) AS totalcobrar FROM TblCtrl_Credito"));
        const vt::Money totalCobrar = vt::Money::fromUnits(cobrar.scalar().toLongLong());
        cobrar.finish();
        vt::db::Query add(cnn,
                          QStringLiteral("INSERT INTO Tbl_Hist_CuentasXPagarXCobrar (Fecha, SaldoXPagar, "
                                         "SaldoXCobrar) VALUES (:f, :p, :c)"));
        add.bind(QStringLiteral("f"), vt::clock::now())
            .bind(QStringLiteral("p"), totalPagar)
            .bind(QStringLiteral("c"), totalCobrar)
            .exec();
        tx.commit();
        return true;
    } catch (const vt::DbError& e) {
        qCWarning(lcCore) << "closing snapshot not written:" << e.text();
        return false;
    }
}

} // namespace core
