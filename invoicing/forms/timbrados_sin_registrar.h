#pragma once

// The invoicing screen's list of documents sent for stamping and not yet
// recorded: documents whose answer was lost (they may be stamped) and
// stamped documents the database refused. Shown only while there is one.
// "Registrar" records the chosen one from its kept XML, asking the provider
// first when its answer was lost; activation of the screen asks the provider
// about every document whose answer was lost, one at a time, away from the
// window: each look-up waits a few seconds at most, the panel says which
// document is being asked about, and the clerk goes on working meanwhile.

#include "invoicing/registro_timbrado.h"
#include "invoicing/stamping.h"

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QLabel;
class QPushButton;
class QTreeWidget;
class TFrmFacturacion;

class TimbradosSinRegistrar : public QGroupBox {
    Q_OBJECT
public:
    explicit TimbradosSinRegistrar(TFrmFacturacion& pantalla);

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

    TFrmFacturacion& m_pantalla;
    bool m_consultando = false;
    QList<vt::invoicing::MarcaTimbrado> m_porConsultar;
    vt::invoicing::MarcaTimbrado m_enConsulta;
    QStringList m_avisos;
    bool m_cambio = false;
};
