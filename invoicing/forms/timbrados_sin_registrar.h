#pragma once

// The invoicing screen's list of documents sent for stamping and not yet
// recorded: documents whose answer was lost (they may be stamped) and
// stamped documents the database refused. Shown only while there is one.
// "Registrar" records the chosen one from its kept XML, asking the provider
// first when its answer was lost; activation of the screen asks the provider
// about every document whose answer was lost, one at a time, away from the
// window: each look-up waits a few seconds at most, the panel says which
// document is being asked about, and the clerk goes on working meanwhile.

#include "invoicing/forms/contexto_facturacion.h"
#include "invoicing/registro_timbrado.h"
#include "invoicing/stamping.h"

#include <QGroupBox>
#include <QList>
#include <QStringList>

#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;

// What the panel asks of the screen that holds it.
struct PantallaDeTimbrados {
    // True while the screen is making a document.
    std::function<bool()> ocupada;
    // True when the screen has notes checked for an invoice.
    std::function<bool()> hayNotasMarcadas;
    // Rereads the screen's lists.
    std::function<void()> refrescar;
};

class TimbradosSinRegistrar : public QGroupBox {
    Q_OBJECT
public:
    // `pantalla` holds the panel and outlives it; so does `contexto`.
    TimbradosSinRegistrar(const ContextoFacturacion& contexto, QWidget& pantalla,
                          PantallaDeTimbrados acciones);

    QTreeWidget* LstTimbradosSinRegistrar = nullptr;
    QPushButton* BtnRegistrarTimbrado = nullptr;
    // What the provider is being asked; hidden while nothing is.
    QLabel* LblConsulta = nullptr;

    // Refills the list from the shared database.
    void Llenar();
    // Starts asking the provider about each document whose answer was lost
    // (nothing when it is already asking): one it stamped is recorded, one it
    // did not stamp gives its notes or payment back. Once all are asked, tells
    // the user what was settled and refreshes the screen.
    void ResolverInciertos();
    // True while the provider is being asked.
    bool Consultando() const { return m_consultando; }
    // Records (or asks about) the chosen document and tells the outcome.
    void RegistrarClick();

private:
    void siguienteConsulta();
    void consultaTerminada(const vt::invoicing::LookupResult& respuesta);
    void terminarConsultas();

    const ContextoFacturacion& m_ctx;
    QWidget& m_pantalla;
    PantallaDeTimbrados m_acciones;
    bool m_consultando = false;
    QList<vt::invoicing::MarcaTimbrado> m_porConsultar;
    vt::invoicing::MarcaTimbrado m_enConsulta;
    QStringList m_avisos;
    bool m_cambio = false;
};
