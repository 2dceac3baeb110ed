#pragma once

// The stamping window: the one road to the provider's stamping services. A
// small borderless progress window, shown without blocking by the invoice
// builders; each operation updates its step texts between the steps, makes
// the call (which blocks until the answer or the transport's timeout), shows
// any failure itself and hides the window before it returns.

#include "invoicing/stamping.h"

#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace Ui {
class TFrmTimbrado;
}

// What the stamping window needs for one operation.
struct EntornoTimbrado {
    QSqlDatabase db;    // the shared connection: the stamping account (settings 72 and 73)
    QString installDir; // the working folder: the working files and the key of the stored password
    vt::invoicing::StampingServices services;
};
// Asked afresh at the start of every operation.
using FuenteEntornoTimbrado = std::function<EntornoTimbrado()>;

class TFrmTimbrado : public QWidget {
    Q_OBJECT
public:
    using Resultado = vt::invoicing::StampResult;
    using Outcome = vt::invoicing::StampResult::Outcome;

    explicit TFrmTimbrado(FuenteEntornoTimbrado entorno, QWidget* parent = nullptr);
    ~TFrmTimbrado() override;

    // The title, the fixed line and the step.
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* LblInfo = nullptr;

    // For the builders: sets the step text only, shows the window without
    // blocking and lets pending window messages run.
    void MostrarPaso(const QString& paso);

    // Stamps the CFDI 3.3 document of `Factura.xml` in the working folder;
    // Dato is its reference. The result's xml is the stamped document, empty
    // when not stamped; its outcome tells a refusal (the folio may be given
    // back) from a lost answer (the provider may have stamped: the folio
    // stays taken). Throws vt::BusinessError, before any call, when the
    // working file cannot be read or is not well-formed.
    Resultado Timbrar3_3(const QString& Dato);
    // The same for the CFDI 3.2 document of `CFDi/Factura.xml`, through the
    // 2015 service.
    Resultado Timbrar(const QString& Dato);

    // The stamp credits left, through the CFDI 3.3 service or the 2015 one:
    // the listing, or an empty text (a failure has then been shown). Dato is
    // not used.
    QString Consultar33(const QString& Dato);
    QString Consultar(const QString& Dato);

    // Asks the CFDI 3.3 service, or the 2015 one, for the document it stamped
    // under reference Dato. Shows nothing itself: the caller tells the outcome.
    vt::invoicing::LookupResult ConsultarTimbre33(const QString& Dato);
    vt::invoicing::LookupResult ConsultarTimbre(const QString& Dato);

    // The same look-up, ready to run on another thread (it shows nothing):
    // the account and the addresses are read now. Throws vt::BusinessError or
    // vt::DbError when they cannot be read.
    std::function<vt::invoicing::LookupResult()> PrepararConsulta(const QString& Dato, bool cfdi33);

    // Added to the failure message when the answer to a stamping was lost.
    static QString mensajeRespuestaPerdida(const QString& dato);

protected:
    void showEvent(QShowEvent* event) override;

private:
    vt::invoicing::Stamper stamper(const EntornoTimbrado& entorno);
    Resultado timbrarDocumento(const QString& dato, bool cfdi33);
    vt::invoicing::LookupResult consultarTimbre(const QString& dato, bool cfdi33);
    void paso(const QString& titulo, const QString& texto);
    void mostrarFalla(const QString& mensaje);

    std::unique_ptr<Ui::TFrmTimbrado> ui;
    FuenteEntornoTimbrado m_entorno;
};

// The stamping window of the run; null before it is created.
extern QPointer<TFrmTimbrado> FrmTimbrado;

namespace vt::invoicing::forms {

// The window's surroundings as the main window holds them: its shared
// connection, its installation folder and the installation's settings.
// Throws vt::BusinessError when there is no main window.
EntornoTimbrado entornoDesdeFrmMain();

// Creates the stamping window into FrmTimbrado, over the main window; every
// operation reads its surroundings from the main window of that moment.
void createFrmTimbrado();

} // namespace vt::invoicing::forms
