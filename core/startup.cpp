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

QString msgBaseAnterior(const QString& iniLine, const QStringList& faltan) {
    const bool pg = vt::db::specFromIniLine(iniLine).engine == vt::db::Engine::PostgreSQL;
    QStringList nombres;
    for (const QString& f : faltan.mid(0, 5))
        nombres << f.section(u' ', 1);
    return QStringLiteral(
               "La base de datos es de una versión anterior a la de este programa (le falta: %1%2). "
               "Para actualizarla, cierra el programa en todas las estaciones y ejecuta el programa "
               "vorlim-dbinit que viene con esta versión:\n\nvorlim-dbinit --upgrade %3 %4\n\n"
               "Tus datos se conservan.")
        .arg(nombres.join(QStringLiteral(", ")), faltan.size() > 5 ? QStringLiteral("…") : QString(),
             pg ? QStringLiteral("--postgresql") : QStringLiteral("--folder"),
             pg ? iniLine : u'"' + iniLine + u'"');
}

QString cnnName() {
    return QStringLiteral("Cnn");
}

QString cnn2Name() {
    return QStringLiteral("Cnn2");
}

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
        throw vt::BusinessError(msgSinBaseDeDatos());
    }
    vt::db::ConnectionSpec shared = vt::db::specFromIniLine(line, databasePassword);
    shared.timeouts = timeouts;
    c.cnn = QSqlDatabase();
    try {
        c.cnn = vt::db::open(shared, cnnName());
        // A file that opens but is not the store's database fails here, not later.
        vt::db::Query(c.cnn, QStringLiteral("SELECT count(*) FROM tbl_app_configuracion")).scalar();
    } catch (const vt::DbError& e) {
        qCWarning(lcCore) << "shared database" << vt::db::describe(shared) << ":" << e.text();
        c.cnn = QSqlDatabase();
        vt::db::close(cnnName());
        throw vt::BusinessError(msgSinBaseDeDatos());
    }
    // A database made by an earlier version lacks what this one reads: said once
    // here, with the way to bring it up to date, rather than by each screen.
    QStringList faltan;
    try {
        faltan = vt::db::missingObjects(c.cnn);
    } catch (const vt::DbError& e) {
        qCWarning(lcCore) << "the shared database's objects could not be listed:" << e.text();
    }
    if (!faltan.isEmpty()) {
        qCWarning(lcCore) << "shared database" << vt::db::describe(shared) << "lacks" << faltan;
        c.cnn = QSqlDatabase();
        vt::db::close(cnnName());
        throw vt::BusinessError(msgBaseAnterior(line, faltan));
    }
    return c;
}

bool writeClosingSnapshot(const QSqlDatabase& cnn) {
    try {
        vt::db::Transaction tx(cnn);
        vt::db::Query pagar(cnn,
                            QStringLiteral("SELECT sum(Saldo) AS TotalPagar FROM TblCtrl_CuentasxPagar"));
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
