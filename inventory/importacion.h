#pragma once

#include "platform/db/text_limits.h"
#include "platform/xls_reader.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace vt::db {
class Query;
}

namespace inventory::importacion {

// How the sheet's rows meet the catalogue.
enum class Modo {
    Agregar,    // every row with a description becomes a new product
    Reemplazar, // the catalogue tables are emptied first, then as Agregar
    Actualizar, // rows are matched by original code: found products change, others are added
};

// The column boxes of the import screen: the box's name ("TxtProducto",
// "txtprecio", "TxtDesc1"…) and the position in the sheet (from 0) of the column
// chosen in it. Columns are told apart by position, never by their headings,
// which may repeat or differ only in case. A box that is absent is not chosen.
using Columnas = QHash<QString, int>;

struct Caja {
    QString nombre;
    QString etiqueta;
};
// The boxes of the product's columns, in the screen's order.
QList<Caja> cajasProducto();
// The five boxes of further application n (1 to 10): Desc, Marca, Modelo, Año, Motor.
QList<Caja> cajasSemejante(int n);

// A row that could not be imported: the kind of failure and its text.
class ErrorFila : public std::runtime_error {
public:
    ErrorFila(const QString& tipo, const QString& mensaje)
        : std::runtime_error(mensaje.toStdString())
        , m_tipo(tipo)
        , m_mensaje(mensaje) {}
    const QString& tipo() const { return m_tipo; }
    const QString& mensaje() const { return m_mensaje; }

private:
    QString m_tipo;
    QString m_mensaje;
};

// A range of years as the import stores it: `Ano` as written and every year of
// it in `AnoDesplegado`. Four-digit ranges ("1998-2005", "2010-0000") and
// two-digit ones ("98-05": 30 or less is 20YY, otherwise 19YY); any other length
// gives "1980-0000" with the years 1980 to `finPorOmision`. Throws ErrorFila
// when a year is not a whole number.
struct Anos {
    QString ano;
    QString desplegado;
};
Anos reglaAnos(const QString& texto, int finPorOmision);
inline constexpr int finAnosProducto = 2030;
inline constexpr int finAnosSemejante = 2020;

// "Pe" (trimmed, in that case) is "Pesos"; anything else "Dólares".
QString reglaMoneda(const QString& texto);

// The row rules: turns one sheet row into a product, its further applications
// and the catalogue rows they name. Keeps the current supplier, family, make,
// model, engine and part brand of one run.
//
// Catalogue rows found or added and the family's running number are written as
// the row reads them; the product and its further applications are written
// together, at the end of the row or with the other products of the batch
// (agruparEscrituras), so a failing row never leaves a product without the
// applications its row brought. On PostgreSQL each row has a savepoint: a row the
// database refuses takes its catalogue rows with it (punto() and volver() put
// these rules back as they were). A run remembers the catalogue rows it found or
// added by their names as written, and prepares each statement once.
class ReglasFila {
public:
    enum class Resultado { Hecho, Omitido };

    ReglasFila(QSqlDatabase db, Columnas columnas, Modo modo);

    // The default rows of every run: a part brand, make (with a model and an
    // engine), supplier and family for each of those boxes that is not chosen.
    void iniciar();

    // Imports row `fila` of `hoja`. Omitido when its key cell is empty (the
    // original code in update mode, the description otherwise). Throws ErrorFila,
    // vt::DbError on failure.
    Resultado importar(const vt::xls::Sheet& hoja, int fila);

    // From now on a new product (and its further applications) is kept instead
    // of written at once, and escribir() writes the kept ones together: a
    // statement for many products costs about what one for a single product does
    // (above all the upkeep of the search text). Update mode writes at once anyway.
    void agruparEscrituras() { m_agrupar = true; }
    // Writes the kept products and the families' running numbers drawn since the
    // last call; gives the rows (their index in the sheet) that the database
    // refused, with its message. Each product goes in whole or not at all.
    QList<std::pair<int, QString>> escribir();

    // What a row may change in these rules, to go back to when the database
    // refuses the row (the products kept by earlier rows are not copied).
    struct Punto;
    Punto punto() const;
    void volver(const Punto& p);

    // `f` runs once, before the next statement of these rules (the run opens a
    // row's savepoint there: a row that reads and writes nothing needs none).
    void antesDeLaBase(std::function<void()> f) { m_antesDeLaBase = std::move(f); }

private:
    struct Celdas;
    qint64 proveedor(const QString& nombre);
    qint64 familia(const QString& nombre);
    qint64 marcaProducto(const QString& nombre);
    qint64 marca(const QString& nombre);
    qint64 modelo(const QString& nombre);
    qint64 motor(const QString& nombre);
    QString nuevoId();
    QList<bool> existen(const QStringList& ids);
    void usarBase();
    qint64 actual(const std::optional<qint64>& fila, const QString& catalogo) const;
    vt::db::Query& sentencia(const QString& sql);
    qint64 recordado(const QString& clave, const std::function<qint64()>& buscar);
    // The first row of a catalogue whose name column equals `nombre` (any case),
    // added with `insert` (which binds :nombre) when there is none; remembered.
    qint64 buscarOAgregar(const QString& tabla, const QString& columna, const QString& nombre,
                          const QString& insert);

    QSqlDatabase m_db;
    Columnas m_columnas;
    Modo m_modo;
    std::optional<qint64> m_proveedor, m_familia, m_marca, m_modelo, m_motor, m_marcaProducto;
    QHash<QString, std::shared_ptr<vt::db::Query>> m_sentencias;
    QHash<QString, qint64> m_ids; // catalogue rows by table and name
    struct Pendiente;
    void escribirProducto(const Pendiente& p);
    bool m_agrupar = false;
    QList<std::shared_ptr<const Pendiente>> m_pendientes;
    QSet<QString> m_idsPendientes; // their keys, folded
    // Running numbers of families drawn in the current batch: the first draw
    // raises the stored number (and holds its row until the batch ends), the
    // rest are counted here and stored by escribir().
    struct Consecutivo {
        QString prefijo;
        qint64 siguiente = 0;
        qsizetype pedidas = 0; // keys asked for
    };
    QHash<qint64, Consecutivo> m_consecutivos;
    // Keys asked for in the current batch (folded): whether a stored product has them.
    QHash<QString, bool> m_claves;
    std::function<void()> m_antesDeLaBase;
    QHash<QString, vt::db::BoundedParam> m_anchos; // text widths by "table.column"
    void guardarConsecutivos();
};

struct ReglasFila::Punto {
    std::optional<qint64> proveedor, familia, marca, modelo, motor, marcaProducto;
    QHash<QString, qint64> ids;
    qsizetype pendientes = 0;
    QHash<qint64, Consecutivo> consecutivos;
    QHash<QString, bool> claves;
};

// "Por favor captura los nombres de las columnas obligatorias" unless both the
// description and price 1 have a column.
void revisarObligatorias(const Columnas& columnas);

// A run needs the sheet shown in the window, with rows, holding every column
// position chosen in the boxes (choosing another file closes the sheet and keeps the
// choices); throws vt::BusinessError otherwise, before anything is asked or written.
void revisarHoja(const vt::xls::Sheet& hoja, const Columnas& columnas);

// The two confirmations asked before a run in each mode.
QStringList preguntas(Modo modo);

// The text shown for a failed row.
QString mensajeFallo(const QString& tipo, const QString& mensaje);

// One run over a sheet.
class Importacion {
public:
    enum class Fin { Terminado, Cancelado };
    struct Avisos {
        // Asked before each row; true stops the run.
        std::function<bool()> cancelar = [] { return false; };
        // After each imported row: its index in the sheet and how many were imported.
        std::function<void(int fila, int hechas)> avance = [](int, int) {};
        // A row failed; the text to show. The run goes on with the next row.
        // Everything before the row is committed first: no transaction of the
        // run is open while the clerk reads the box.
        std::function<void(const QString& mensaje)> fallo = [](const QString&) {};
    };

    Importacion(QSqlDatabase db, vt::xls::Sheet hoja, Columnas columnas, Modo modo);

    // Runs the import. In replace mode the catalogue tables are emptied first
    // (product "0", the sale screen's free-text product, stays). Throws
    // vt::BusinessError when another run is under way in this program, or when
    // the sheet does not fit the columns (revisarHoja), before writing anything.
    Fin ejecutar(const Avisos& avisos);

    // True while a run is under way.
    static bool enCurso();

private:
    void vaciar();
    void terminar();

    QSqlDatabase m_db;
    vt::xls::Sheet m_hoja;
    Columnas m_columnas;
    Modo m_modo;
};

} // namespace inventory::importacion
