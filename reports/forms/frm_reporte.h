#pragma once

#include "platform/report/report.h"
#include "reports/datasets.h"

#include <QPointer>
#include <QSqlDatabase>
#include <QWidget>

#include <functional>
#include <optional>

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QListWidget;
class QPushButton;

namespace reports::forms {

// What a report screen needs from the running program. Tests build their own.
struct Contexto {
    QSqlDatabase db;
    // True when the current user holds the module.
    std::function<bool(int modulo)> activado = [](int) { return true; };
};

// The running program's: the main window's connection and permission test.
Contexto contextoPrincipal();

// The family check list of the report screens: every family by name, each
// keeping its Id, and "Seleccionar Todas" checking or unchecking them all.
class ListaFamilias : public QWidget {
    Q_OBJECT
public:
    ListaFamilias(const QSqlDatabase& db, QWidget* parent = nullptr);
    // The Ids of the checked families, in list order.
    QList<qint64> seleccionadas() const;

    QListWidget* Familias = nullptr;
    QCheckBox* ChkTodas = nullptr;
};

// The pattern every report screen follows: a few parameters, "Ver Reporte"
// (runs the screen's queries, loads its template from Reportes/, prepares it
// and shows the preview) and "Modificar Reporte" (the same template in the
// designer, enabled for holders of module 84 unless the screen says otherwise).
//
// A screen derives from it, adds its parameters with the agregar… helpers in
// its constructor and gives:
//   plantilla()    the template's base name for the current options ("Ganancias");
//   agregarDatos() its queries' datasets and its variables, set on the report
//                  (its template already loaded; in the designer, only the
//                  datasets' columns are read);
//   antesDeVer()   optionally, what "Ver Reporte" does first (false stops it).
// A report of more than a few hundred pages says how many first
// (vt::report::ui::prepareReport). A failing query shows the database's error
// and no report; a rule's refusal shows its message.
class TFrmReporte : public QWidget {
    Q_OBJECT
public:
    enum class Diseno { Modulo84, Libre };
    enum class Vista { Hija, Modal };

    TFrmReporte(Contexto contexto, const QString& caption, QWidget* parent = nullptr,
                Vista vista = Vista::Hija, Diseno diseno = Diseno::Modulo84);

    void BtnVerReporteClick();
    // Reportes/<plantilla>.vtr of the installation folder.
    QString rutaPlantilla() const;
    // The preview opened by the last "Ver Reporte" (null once closed or when none).
    QWidget* ultimaVista() const { return m_vista; }

    QPushButton* BtnVerReporte = nullptr;
    QPushButton* BtnModificar = nullptr;

protected:
    virtual QString plantilla() const = 0;
    virtual void agregarDatos(vt::report::Report& report) = 0;
    virtual bool antesDeVer() { return true; }
    // A screen that may read very many rows (the whole catalogue) gives their
    // dataset's name and count, read cheaply: "Ver Reporte" then counts the pages
    // over that many rows and asks about a long report before reading any.
    struct Conteo {
        QString dataset;
        qint64 filas = 0;
    };
    virtual std::optional<Conteo> filasPorLeer() { return std::nullopt; }

    const Contexto& contexto() const { return m_contexto; }
    const QSqlDatabase& db() const { return m_contexto.db; }
    void agregar(const Datasets& sets, vt::report::Report& report) const;
    // Whether the preview lets the user edit the prepared pages (allowed by default).
    void edicionDeVista(vt::report::PageEditing edicion) { m_edicion = edicion; }

    // Parameters, each on a row of the screen's form.
    QFormLayout* parametros() const { return m_parametros; }
    // A date picker set to today.
    QDateEdit* agregarFecha(const QString& etiqueta, const QString& nombre);
    // A month calendar set to today.
    QCalendarWidget* agregarCalendario(const QString& etiqueta, const QString& nombre);
    // The user choice: "Todos" (id 0) then the users by name; starts on "Todos".
    QComboBox* agregarUsuarios(const QString& etiqueta, const QString& nombre);
    static qint64 usuarioElegido(const QComboBox* combo);
    ListaFamilias* agregarFamilias(const QString& nombre);
    // The checked families of the stock screens: none shows "Por favor Selecciona 1
    // Familia al menos."; more than 10 asks first. False when the report must not run.
    bool familiasAceptadas(const QList<qint64>& familias);

private:
    Contexto m_contexto;
    Vista m_vistaModo;
    vt::report::PageEditing m_edicion = vt::report::PageEditing::Allowed;
    QFormLayout* m_parametros = nullptr;
    QPointer<QWidget> m_vista;
};

// The screens with a period: "De:"/"A:" (or the screen's own captions), both today.
class TFrmReportePeriodo : public TFrmReporte {
    Q_OBJECT
public:
    TFrmReportePeriodo(Contexto contexto, const QString& caption, QWidget* parent = nullptr,
                       Vista vista = Vista::Hija, const QString& de = QStringLiteral("De:"),
                       const QString& a = QStringLiteral("A:"));
    Periodo periodo() const;

    QDateEdit* DTPDel = nullptr;
    QDateEdit* DTPAl = nullptr;
};

} // namespace reports::forms
