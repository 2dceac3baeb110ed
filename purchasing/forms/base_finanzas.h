#pragma once

#include "purchasing/forms/finanzas_forms.h"

#include <QDialog>
#include <QWidget>

#include <functional>

class QDateTimeEdit;
class QHBoxLayout;
class QLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QVBoxLayout;

// The pieces the finance windows are built of: a list under its row of buttons,
// the filtered movement lists, and the add-and-modify dialogs.
namespace purchasing::forms {

// Buttons in a row (left-aligned) above `abajo`, in a column of `w`; what goes
// above the buttons is inserted at the top of the returned column.
QVBoxLayout* botonesSobre(QWidget* w, const QList<QPushButton*>& botones, QWidget* abajo);

// A read-only list under a row of buttons: a whole window (cheques, assets, the
// movement lists below their filter) or a tab (liabilities). Its columns fit
// their titles and contents after each reading, the main text column taking the
// width left over, and it asks for the width of all its columns when it opens.
class PanelLista : public QWidget {
    Q_OBJECT
public:
    // `principal`: the field of the column that takes the width left over.
    PanelLista(const QString& nombre, const QString& nombreRejilla, QList<ModeloLista::Columna> columnas,
               const QString& principal, QWidget* parent = nullptr);

    ModeloLista* modelo() const { return m_modelo; }
    QTableView* rejilla() const { return m_rejilla; }
    // Adds a button to the row.
    QPushButton* agregarBoton(const QString& nombre, const QString& texto, std::function<void()> accion);

    // Reads the list (the rows the grid shows, more as it scrolls) and stands on
    // the row whose `campo` is `ir`; else a list read again keeps its current row
    // and a new one stands on its first. A refused rule or a failure is shown; false then.
    bool leer(const QSqlDatabase& db, const QString& sql, const QVariantMap& params = {}, qint64 ir = 0,
              const QString& campo = QStringLiteral("Id"));
    // The current row (-1 none) and its `campo` (0 when there is no row).
    int filaActual() const;
    qint64 idActual(const QString& campo = QStringLiteral("Id")) const;

    QSize sizeHint() const override;

protected:
    // The column of the window: the buttons, then the grid; a window inserts
    // what goes above them at the top.
    QVBoxLayout* columna() const { return m_columna; }

private:
    void ajustarColumnas();

    ModeloLista* m_modelo;
    QTableView* m_rejilla;
    QHBoxLayout* m_botones;
    QVBoxLayout* m_columna;
    int m_principal = -1;
};

// A catalogue of the finance windows (post-dated cheques, fixed assets):
// "&Añadir …", "&Modificar …" and "&Borrar …" above the list of what it keeps,
// read when it opens.
class CatalogoFinanzas : public PanelLista {
    Q_OBJECT
public:
    // Rereads the list, standing on the row of `ir` if given.
    void leerLista(qint64 ir = 0);

    virtual void BtnAnadirClick() = 0;
    virtual void BtnModificarClick() = 0;
    virtual void BtnBorrarClick() = 0;

    QTableView* DBGrid1;
    QPushButton* BtnAnadir;
    QPushButton* BtnModificar;
    QPushButton* BtnBorrar;

protected:
    // `cosa`: what the buttons name ("Cheque", "Activo"); `sql`: the list.
    CatalogoFinanzas(Contexto contexto, const QString& nombre, const QString& titulo, const QString& cosa,
                     QList<ModeloLista::Columna> columnas, const QString& principal, QString sql,
                     QWidget* parent);

    Contexto m_ctx;

private:
    QString m_sql;
};

// A movement list (bank movements; expenses and other income): the filter panel
// ("Filtrado") above "&Añadir/&Modificar/&Borrar Movimiento" and "&Imprimir".
// Every change of the filter rebuilds the list newest first and remembers the
// filter; a click on a column title reruns it ordered by that column,
// descending first, then alternating; a double click modifies; "&Imprimir"
// shows the list as filtered in the window's template.
class ListaMovimientos : public PanelLista {
    Q_OBJECT
public:
    // Rebuilds the list from the filter panel (ordered newest first).
    void filtrar();
    // Rereads the list with the remembered filter and order (the current row stays).
    void leerLista();
    // Asks whether to delete the current movement, naming it (its date, amount and
    // text) after `pregunta`; the row stays selected and in sight meanwhile.
    bool confirmarBorrado(const QString& pregunta);

    virtual void BtnAnadirClick() = 0;
    virtual void BtnModificarClick() = 0;
    virtual void BtnBorrarClick() = 0;
    void BtnImprimirClick();

    PanelFiltro* Filtro;
    ModeloLista* QMovimientos;
    QTableView* DBGrid1;
    QPushButton* BtnAnadir;
    QPushButton* BtnModificar;
    QPushButton* BtnBorrar;
    QPushButton* BtnImprimir;

protected:
    // What makes one list differ from the other.
    struct Forma {
        QString nombre;
        QString titulo;
        QList<ModeloLista::Columna> columnas;
        QString principal; // the column taking the width left over
        bool conTitulo = false;
        QString grupo; // the filter's group ("Cuenta", "Categoría") and its choices
        std::function<QList<QPair<QString, qint64>>(const QSqlDatabase&)> grupos;
        QString texto; // the filter's text box ("Concepto", "Descripción")
        std::function<Consulta(const QSqlDatabase&, const purchasing::Filtro&)> consulta;
        std::function<QString(int columna, bool descendente)> orden;
        int columnaFecha = 0; // the order of a rebuilt list, newest first
        QString plantilla;
        std::function<vt::report::DatasetPtr(const QSqlDatabase&, const Consulta&)> datos;
    };
    ListaMovimientos(Contexto contexto, Forma forma, QWidget* parent);

    Contexto m_ctx;

private:
    void ordenar(int columna);
    Forma m_forma;
    Consulta m_consulta;
    QString m_orden;
    bool m_descendente = true;
};

// The add-and-modify dialogs of the finance windows: a form above "&Aceptar"
// (the default button) and "&Cancelar", which, like Esc, closes without change.
class DialogoFinanzas : public QDialog {
    Q_OBJECT
public:
    QPushButton* BtnAceptar;
    QPushButton* BtnCancelar;

protected:
    DialogoFinanzas(Contexto contexto, const QString& nombre, const QString& titulo, QWidget* parent);

    QLineEdit* caja(const QString& nombre);
    // A box for an amount (digits and one decimal separator) or, without
    // `decimales`, for whole numbers.
    QLineEdit* cajaNumeros(const QString& nombre, bool decimales = true);
    // A date and time, now, with its calendar.
    QDateTimeEdit* fechaHora(const QString& nombre);
    QRadioButton* opcion(const QString& nombre, const QString& texto);
    // A box with its unit before and after it ("$", "Meses").
    QHBoxLayout* conUnidad(const QString& antes, QLineEdit* caja, const QString& despues = {});
    QHBoxLayout* enFila(const QList<QWidget*>& controles);
    // Puts `form` above the buttons.
    void terminar(QLayout* form);

    Contexto m_ctx;
};

} // namespace purchasing::forms
