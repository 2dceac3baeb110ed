#pragma once

#include "platform/db/lista_paginada.h"
#include "platform/errors.h"
#include "platform/ui/dialogs.h"
#include "purchasing/finanzas.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QGroupBox>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlDatabase>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableView;

namespace vt::report {
class Dataset;
class Report;
} // namespace vt::report

// What the finance screens and dialogs share.
namespace purchasing::forms {

// What a finance screen needs from the running program: the connection and the
// current user's permission test. Tests build their own.
struct Contexto {
    QSqlDatabase db;
    std::function<bool(int modulo)> activado = [](int) { return true; };
};

// The main window's connection and permission test.
Contexto contextoPrincipal();

// Runs a handler's work, showing a refused rule or a database failure instead of
// letting it cross the event loop. False when it failed.
template <typename F> bool protegido(QWidget* pantalla, F&& trabajo) {
    return vt::ui::protegido(pantalla, std::forward<F>(trabajo));
}

// A read-only list of a query: chosen columns with their titles and display
// formats, and an optional background colour per row. The rows are those of the
// shared page-by-page model (fields by their position in the query, a name looked
// up once); a grid made by rejilla() reads its pages as it needs them.
class ModeloLista : public vt::db::ModeloPaginado {
    Q_OBJECT
public:
    enum class Formato { Texto, Dinero, Fecha, FechaHora };
    struct Columna {
        QString campo;
        QString titulo;
        Formato formato = Formato::Texto;
    };

    // The rows a page of a list read by pages holds.
    static constexpr int kFilasPorPagina = 250;

    explicit ModeloLista(QList<Columna> columnas, QObject* parent = nullptr);

    // Runs the statement with its parameters and reads every row.
    void ejecutar(const QSqlDatabase& db, const QString& sql, const QVariantMap& params = {});
    // Reads only the rows a grid shows: the first page now, the next ones as the
    // grid needs them, each page a statement of its own that is closed once read.
    // `sql` ends in an ORDER BY that gives every row one place.
    void ejecutarPorPaginas(const QSqlDatabase& db, const QString& sql, const QVariantMap& params = {});
    // A field of a row as stored (also fields the grid does not show).
    QVariant valor(int fila, const QString& campo) const;

    std::function<QColor(const ModeloLista& m, int fila)> colorFila;

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    void columnasLeidas() override;

private:
    int posicion(const QString& campo) const;

    QList<Columna> m_columnas;
    QList<int> m_posiciones;                // the query position of each shown column
    mutable QHash<QString, int> m_buscados; // names as asked for
};

// A grid over a ModeloLista: whole rows selected, read only.
QTableView* rejilla(QWidget* parent, const QString& nombre, ModeloLista* modelo);
// The Id of the grid's current row; 0 when there is none.
qint64 idActual(const QTableView* grid, const ModeloLista* modelo,
                const QString& campo = QStringLiteral("id"));

// A push button named `nombre`.
QPushButton* boton(QWidget* parent, const QString& nombre, const QString& texto);
// An amount as a dialog's box shows it: no sign, two decimals, the workstation's
// decimal separator.
QString textoCantidad(vt::Money cantidad);

// A box that takes digits and, with `decimales`, one decimal separator.
void soloNumeros(QLineEdit* caja, bool decimales);
// Fills a choice with (text, Id) rows; the Ids go to `indice` by position.
void llenarLista(QComboBox* lista, const QList<QPair<QString, qint64>>& filas, QList<qint64>& indice);
// Chooses the entry whose Id is `id` (none when absent).
void elegirPorId(QComboBox* lista, const QList<qint64>& indice, qint64 id);
// The chosen entry's Id; none when nothing is chosen.
std::optional<qint64> idElegido(const QComboBox* lista, const QList<qint64>& indice);

// Loads a template of Reportes/, hands it the datasets and shows it in the preview.
void mostrarReporte(const QString& plantilla, const QList<std::shared_ptr<const vt::report::Dataset>>& datos,
                    QWidget* parent);
// The same with the report's data handed over by `llenar`.
void mostrarReporte(const QString& plantilla, const std::function<void(vt::report::Report&)>& llenar,
                    QWidget* parent);

// The filter panel ("Filtrado") of the movement lists; every change emits cambiado().
class PanelFiltro : public QGroupBox {
    Q_OBJECT
public:
    // `conTitulo`: a "Título" box (expenses); `grupo`: "Cuenta" or "Categoría";
    // `texto`: "Concepto" or "Descripción".
    PanelFiltro(bool conTitulo, const QString& grupo, const QString& texto, QWidget* parent = nullptr);

    // The choices of the group list: (text, Id), positioned on the first.
    void setGrupos(const QList<QPair<QString, qint64>>& filas);
    purchasing::Filtro filtro() const;

    QLineEdit* TxtId;
    QLineEdit* TxtTitulo = nullptr;
    QCheckBox* ChkTodasFechas;
    QDateEdit* DtpDel;
    QDateEdit* DtpAl;
    QComboBox* CmbGrupo;
    QCheckBox* ChkTodosGrupo;
    QLineEdit* TxtDe;
    QLineEdit* TxtA;
    QLineEdit* TxtTexto;
    QComboBox* CmbTipo;

Q_SIGNALS:
    void cambiado();

private:
    QList<qint64> m_indice;
};

} // namespace purchasing::forms
