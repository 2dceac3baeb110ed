// Takes the screenshots of docs/: the real program (app/main.cpp) on a small
// demo database, offscreen on a 1366×768 screen, logged in as the
// administrator. Writes venta.png (the sale screen with a ticket and a
// search), productos.png (the product screen browsing a product) and
// vista-previa.png (the parts catalogue in its preview).
//
//     build/tools/vorlim-screenshots [folder]      (default: the source's docs/)
//
// or `cmake --build build --target screenshots`. Nothing here is part of the
// program: it drives its screens as a user would and grabs the main window.
#include "core/forms/commands.h"
#include "core/forms/frm_login.h"
#include "core/forms/frm_main.h"
#include "inventory/forms/frm_productos.h"
#include "platform/money.h"
#include "platform/paths.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/ribbon.h"
#include "reports/forms/frm_reporte.h"
#include "sales/forms/frm_ventas.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>

// The program's own entry point, called at the end of main once the demo home is ready; the
// screens are then driven from timers queued by conducir.
int vorlimAppMain(int argc, char* argv[]);

namespace {

// The output folder, made absolute in main before the program starts.
QString g_salida;
// Counts every failure; any count above zero makes the exit code 1 even when the program itself
// returns 0.
int g_fallas = 0;
// While true, every question is answered yes; otherwise the answer is no.
bool g_limpiando = false;

// Reports a failure and keeps going, so one run can report several problems.
void falla(const QString& texto) {
    std::fprintf(stderr, "vorlim-screenshots: %s\n", qPrintable(texto));
    ++g_fallas;
}

// Messages are printed; questions are answered "No" (and "Sí" while the run
// clears the ticket to close); inputs and files are cancelled.
class DialogosSilenciosos final : public vt::ui::DialogService {
public:
    void information(QWidget*, const QString&, const QString&) override {}
    // A warning or error shown by the program counts as a failure of the run; information messages
    // are dropped.
    void warning(QWidget*, const QString& text, const QString&) override { falla(text); }
    void error(QWidget*, const QString& text, const QString&) override { falla(text); }
    // Returns the current value of g_limpiando, which decides whether a question is answered yes
    // or no.
    bool question(QWidget*, const QString&, const QString&) override { return g_limpiando; }
    std::optional<QString> inputLine(QWidget*, const QString&, const QString&, const QString&,
                                     bool) override {
        // An input prompt is cancelled; openFile and saveFile return an empty path in the same
        // way.
        return std::nullopt;
    }
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
};

// A single static instance whose address is handed to setDialogs, so it stays alive as long as the
// program.
DialogosSilenciosos& dialogos() {
    static DialogosSilenciosos d;
    return d;
}

// Runs the steps one after the other, each after the window had time to settle.
void encadenar(QList<std::function<void()>> pasos) {
    // The chain ends when no steps are left.
    if (pasos.isEmpty())
        return;
    // Each timer captures the remaining list by value, so step n runs about 150 ms after step n−1
    // returned; the seven steps in alEntrar take about a second in all.
    auto paso = pasos.takeFirst();
    QTimer::singleShot(150, qApp, [paso, pasos] {
        paso();
        encadenar(pasos);
    });
}

void cerrarVentanas() {
    // Closes every MDI subwindow, then processes events so the close events are delivered before
    // the next step.
    for (QMdiSubWindow* w : FrmMain->mdiArea()->subWindowList())
        w->close();
    QApplication::processEvents();
}

void guardar(const QString& nombre) {
    // Pending events are processed first, so layout and repaints are done before the window is
    // grabbed.
    QApplication::processEvents();
    const QString ruta = QDir(g_salida).filePath(nombre);
    // Grabs the whole main window; a write failure is counted, and a success prints the written
    // path.
    if (!FrmMain->grab().save(ruta))
        falla(QStringLiteral("could not write %1").arg(ruta));
    else
        std::printf("%s\n", qPrintable(ruta));
}

QWidget* pantallaActiva() {
    // Null when no subwindow is active.
    QMdiSubWindow* w = FrmMain->mdiArea()->activeSubWindow();
    return w ? w->widget() : nullptr;
}

void venta() {
    // The ribbon page is selected before the command is run by its caption, as a user would open
    // the screen.
    FrmMain->ribbon()->setCurrentPage(0);
    core::forms::runCommand(QStringLiteral("Ventas"));
    QApplication::processEvents();
    // FrmVentas is checked right after the command; if it is still null, the sale steps are
    // skipped and a failure is counted.
    if (!FrmVentas) {
        falla(QStringLiteral("the sale screen did not open"));
        return;
    }
    // Four ticket lines as code and quantity; each is typed into the code box, looked up, given
    // its quantity and added.
    const std::pair<const char*, const char*> lineas[] = {
        {"FRE00001", "1"}, {"FIL00002", "2"}, {"SUS00001", "2"}, {"FIL00001", "1"}};
    for (const auto& [codigo, cantidad] : lineas) {
        FrmVentas->txtcodigo->setText(QString::fromLatin1(codigo));
        FrmVentas->BuscarCodigo();
        FrmVentas->TxtCantidad->setText(QString::fromLatin1(cantidad));
        FrmVentas->AddProducto();
    }
    // The code box is cleared and a word search is run, so the screenshot shows both the ticket
    // and the search results.
    FrmVentas->txtcodigo->clear();
    FrmVentas->TxtBusqueda->setText(QStringLiteral("balata"));
    FrmVentas->BuscarPalabras();
}

void vistaPrevia() {
    FrmMain->ribbon()->setCurrentPage(3);
    core::forms::runCommand(QStringLiteral("Catálogo de Partes"));
    QApplication::processEvents();
    auto* reporte = qobject_cast<reports::forms::TFrmReporte*>(pantallaActiva());
    if (!reporte) {
        falla(QStringLiteral("the parts catalogue did not open"));
        return;
    }
    // Ticks "all families" when the list is present, then opens the report's preview.
    if (auto* todas = reporte->findChild<reports::forms::ListaFamilias*>())
        todas->ChkTodas->click();
    reporte->BtnVerReporte->click();
}

// Empties the sale's ticket (its question answered "Sí").
void vaciarVenta() {
    // The flag is set only around the clear, so only the clear's confirmation question is answered
    // yes.
    g_limpiando = true;
    if (FrmVentas)
        FrmVentas->BtnQuitarTodosClick();
    g_limpiando = false;
}

void terminar() {
    // Not reset: from here on every question, including those asked on closing, is answered yes
    // until the program ends.
    g_limpiando = true; // questions on closing are answered "Sí"
    cerrarVentanas();
    FrmMain->close();
}

void alEntrar() {
    // Maximized, so the grab covers the whole 1366×768 screen.
    FrmMain->setWindowState(Qt::WindowMaximized);
    // Steps run in order: fill the sale, grab, open the product screen, grab, open the preview,
    // grab, then close everything.
    encadenar({venta, [] { guardar(QStringLiteral("venta.png")); },
               [] {
                   // The ticket is emptied before the windows close, so the sale screen closes
                   // with no ticket left.
                   vaciarVenta();
                   cerrarVentanas();
                   FrmMain->ribbon()->setCurrentPage(1);
                   core::forms::runCommand(QStringLiteral("Productos"));
                   // A failure is counted if the product screen did not open or cannot find
                   // FRE00001.
                   if (auto* p = qobject_cast<TFrmProductos*>(pantallaActiva());
                       !p || !p->locate(QStringLiteral("FRE00001")))
                       falla(QStringLiteral("the product screen did not show the product"));
               },
               [] { guardar(QStringLiteral("productos.png")); },
               [] {
                   cerrarVentanas();
                   vistaPrevia();
               },
               [] { guardar(QStringLiteral("vista-previa.png")); }, terminar});
}

// Logs in as the administrator through the login dialog.
void entrar() {
    // The login dialog may not be the active modal widget yet, so this checks again every 50 ms
    // until it is.
    auto* login = qobject_cast<TFrmLogin*>(QApplication::activeModalWidget());
    if (!login) {
        QTimer::singleShot(50, entrar);
        return;
    }
    login->Edit1->setText(QStringLiteral("admin"));
    // Logs in as "admin" with the password "admin", which main sets through VORLIM_ADMIN_PASSWORD
    // before running vorlim-dbinit.
    login->Edit2->setText(QStringLiteral("admin"));
    login->BitBtn1->click();
    // Gives the login 200 ms to finish before the main window is driven.
    QTimer::singleShot(200, alEntrar);
}

void conducir() {
    // The silent dialogs are installed before any screen opens, so no message box can block the
    // offscreen run.
    vt::ui::setDialogs(&dialogos());
    // Deferred to the event loop, since the login dialog only exists once the program is running.
    QTimer::singleShot(0, entrar);
}
// Runs conducir when the application object is constructed inside vorlimAppMain.
Q_COREAPP_STARTUP_FUNCTION(conducir)

bool ejecutar(QSqlQuery& q, const QString& sql, const QVariantList& valores) {
    // A failed prepare returns false before binding; the values are bound by position in list
    // order.
    if (!q.prepare(sql))
        return false;
    for (const QVariant& v : valores)
        q.addBindValue(v);
    return q.exec();
}

// A few families, makes, models, part brands, products and a customer.
bool llenarDemo(const QString& archivo) {
    // Becomes false if any statement fails, but the remaining statements still run.
    bool bien = true;
    {
        // A separate connection named "demo"; its scope ends before removeDatabase, so no handle
        // is still held when the connection is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("demo"));
        db.setDatabaseName(archivo);
        if (!db.open())
            return false;
        QSqlQuery q(db);
        const auto sql = [&](const QString& texto, const QVariantList& valores = {}) {
            if (!ejecutar(q, texto, valores)) {
                falla(q.lastError().text());
                bien = false;
            }
        };
        // Each family is given Consecutivo 2 and the same six percentages.
        const QList<QVariantList> familias = {{1, QStringLiteral("Frenos"), QStringLiteral("FRE")},
                                              {2, QStringLiteral("Filtros"), QStringLiteral("FIL")},
                                              {3, QStringLiteral("Suspensión"), QStringLiteral("SUS")}};
        for (const QVariantList& f : familias)
            sql(QStringLiteral("INSERT INTO tblcat_familias (Id, Familia, Prefijo, Consecutivo, Porcentaje, "
                               "Precio1Porcentaje, Precio2Porcentaje, Precio3Porcentaje, Precio4Porcentaje, "
                               "Precio5Porcentaje) VALUES (?, ?, ?, 2, 30, 40, 35, 30, 25, 20)"),
                f);
        const QStringList marcas = {QStringLiteral("Nissan"), QStringLiteral("Volkswagen"),
                                    QStringLiteral("Chevrolet")};
        const QStringList modelos = {QStringLiteral("Tsuru"), QStringLiteral("Jetta"),
                                     QStringLiteral("Aveo")};
        // Make i and model i share id i + 1, and model i belongs to make i, so there is one model
        // per make.
        for (int i = 0; i < marcas.size(); ++i) {
            sql(QStringLiteral("INSERT INTO tblcat_marcas (Id, Marca) VALUES (?, ?)"), {i + 1, marcas[i]});
            sql(QStringLiteral("INSERT INTO tblcat_modelos (Id, Marca, Modelo) VALUES (?, ?, ?)"),
                {i + 1, i + 1, modelos[i]});
        }
        const QStringList fabricantes = {QStringLiteral("Frenomex"), QStringLiteral("Filtrauto"),
                                         QStringLiteral("Amortec")};
        for (int i = 0; i < fabricantes.size(); ++i)
            sql(QStringLiteral("INSERT INTO tblcat_MarcasProductos (Id, Marca) VALUES (?, ?)"),
                {i + 1, fabricantes[i]});
        struct Producto {
            const char* id;
            const char* parte;
            int familia, marca;
            const char* ano;
            const char* codigo;
            const char* original;
            const char* barras;
            const char* claveSat;
            double costo, precio1, existencia;
        };
        const Producto productos[] = {
            {"FRE00001", "Balata delantera semimetálica", 1, 1, "1992-2017", "BD-4471", "41060-50Y90",
             "7501234500011", "25171713", 210.00, 349.00, 14},
            {"FRE00002", "Balata trasera de tambor", 1, 2, "2008-2015", "BT-2203", "1K0698451",
             "7501234500028", "25171712", 180.00, 299.00, 9},
            {"FRE00003", "Disco de freno ventilado", 1, 3, "2006-2011", "DF-0871", "96549630",
             "7501234500035", "25171708", 420.00, 689.00, 4},
            {"FIL00001", "Filtro de aceite", 2, 1, "1992-2017", "FA-112", "15208-65F0C", "7501234500042",
             "40161504", 45.50, 89.00, 36},
            {"FIL00002", "Filtro de aire de motor", 2, 2, "2008-2015", "FAM-5510", "1K0129620D",
             "7501234500059", "40161505", 98.00, 169.00, 18},
            {"SUS00001", "Amortiguador delantero de gas", 3, 3, "2006-2011", "AMD-3344", "95975945",
             "7501234500066", "25172004", 520.00, 899.00, 6},
        };
        // Prices 1 and 2 are stored in pesos, 3 to 5 in ten-thousandths.
        const auto porCiento = [](double pesos, double porcentaje) {
            // Turns pesos into Money, takes the percentage and returns its units, the stored form
            // of prices 3 to 5.
            return vt::Money::fromDouble(pesos).percentOf(porcentaje).units();
        };
        // Modelo reuses the make id and MarcaProducto reuses the family id; for FRE00001 Precio2
        // is qRound(349 × 95) / 100 = 331.55.
        for (const Producto& p : productos)
            sql(QStringLiteral(
                    "INSERT INTO tblcat_productos (Id, Parte, Familia, Marca, Modelo, Ano, AnoDesplegado, "
                    "CodigoParte, CodigoOriginal, CodigoDeBarras, MarcaProducto, ClaveSAT, Existencia, "
                    "Costo1, Precio1, Precio2, Precio3, Precio4, Precio5, Minimo, Maximo, Moneda, IVA, "
                    "Bodega_Anaquel, Bodega_Linea, Bodega_Nivel, UnidadSAT) VALUES (?, ?, ?, ?, ?, ?, "
                    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 2, 20, 'Pesos', 0, 'A', '3', '2', 'H87')"),
                {QString::fromLatin1(p.id), QString::fromUtf8(p.parte), p.familia, p.marca, p.marca,
                 QString::fromLatin1(p.ano), QString::fromLatin1(p.ano), QString::fromLatin1(p.codigo),
                 QString::fromLatin1(p.original), QString::fromLatin1(p.barras), p.familia,
                 QString::fromLatin1(p.claveSat), p.existencia, p.costo, p.precio1,
                 qRound(p.precio1 * 95) / 100.0, porCiento(p.precio1, 90), porCiento(p.precio1, 85),
                 porCiento(p.precio1, 80)});
        // Each pair is a value and a configuration row Id; an UPDATE whose Id matches no row
        // changes nothing and is not counted as a failure.
        const QList<QVariantList> empresa = {{QStringLiteral("Refaccionaria Demo"), 2},
                                             {QStringLiteral("Av. Constitución 400, Centro"), 3},
                                             {QStringLiteral("Monterrey, N.L."), 4},
                                             {QStringLiteral("XAXX010101000"), 16}};
        for (const QVariantList& e : empresa)
            sql(QStringLiteral("UPDATE tbl_app_configuracion SET Valor = ? WHERE Id = ?"), e);
        sql(QStringLiteral(
            "INSERT INTO tblcat_clientes (Nombre, Direccion, Telefono1, Credito) "
            "VALUES ('Taller Mecánico Hernández', 'Av. Juárez 120, Centro', '81 8340 1122', 0)"));
    }
    // Removes the demo connection once the scope above has released it, before the program opens
    // the same file.
    QSqlDatabase::removeDatabase(QStringLiteral("demo"));
    return bien;
}

} // namespace

int main(int argc, char* argv[]) {
    // The first argument is the output folder; without it, docs/ in the source tree is used.
    g_salida = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(VT_SOURCE_DIR "/docs");
    if (!QDir().mkpath(g_salida)) {
        std::fprintf(stderr, "vorlim-screenshots: cannot make %s\n", qPrintable(g_salida));
        return 1;
    }
    // Made absolute, so the paths printed by guardar are full paths.
    g_salida = QDir(g_salida).absolutePath();
    // The temporary home is deleted when main returns, after the program has ended.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    // A 1366×768 screen without a window system (the one the layout tests use).
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" VT_SCREEN_CONFIG);
    const QDir casa(home.path());
    // Creates the program's subfolders inside the temporary home; the database file and report
    // templates are written into them.
    for (const QString& d : vt::paths::subfolders())
        casa.mkpath(d);
    const QString archivo = casa.filePath(QStringLiteral("Db/Vorlim_Autopartes_DB.sqlite"));
    qputenv("VORLIM_ADMIN_PASSWORD", "admin");
    // Runs vorlim-dbinit through the shell with single-quoted paths and discards its output; any
    // nonzero exit, such as 3 when the file already exists, stops the run.
    const QString init = QStringLiteral("'%1' --schema-dir '%2/db' --sqlite '%3' > /dev/null")
                             .arg(QStringLiteral(VT_DBINIT), QStringLiteral(VT_SOURCE_DIR), archivo);
    if (std::system(init.toLocal8Bit().constData()) != 0) {
        std::fprintf(stderr, "vorlim-screenshots: could not make the demo database\n");
        return 1;
    }
    // The demo rows go in after the schema exists; any failed insert stops the run before the
    // program starts.
    if (!llenarDemo(archivo))
        return 1;
    const QDir plantillas(QStringLiteral(VT_SOURCE_DIR "/templates"));
    // Copies every .vtr template into Reportes, where the preview looks for them.
    for (const QString& f : plantillas.entryList({QStringLiteral("*.vtr")}, QDir::Files))
        QFile::copy(plantillas.filePath(f), casa.filePath(QStringLiteral("Reportes/") + f));
    QFile ini(casa.filePath(QStringLiteral("BaseDeDatos.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    // The first line of BaseDeDatos.ini is the Db folder, ending in CRLF.
    ini.write((casa.filePath(QStringLiteral("Db")) + QStringLiteral("\r\n")).toUtf8());
    ini.close();
    // Points the program at the temporary home.
    qputenv("VORLIM_HOME", home.path().toUtf8());

    // argv is passed unchanged, output folder included.
    const int rc = vorlimAppMain(argc, argv);
    // Succeeds only when the program returned 0 and no failure was counted.
    return rc == 0 && g_fallas == 0 ? 0 : 1;
}
