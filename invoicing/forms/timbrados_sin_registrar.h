#pragma once

// The invoicing screen's list of documents sent for stamping and not yet
// recorded: documents whose answer was lost (they may be stamped) and
// stamped documents the database refused. Shown only while there is one.
// "Registrar" records the chosen one from its kept XML, asking the provider
// first when its answer was lost; activation of the screen asks the provider
// about every document whose answer was lost.

#include <QGroupBox>

class QPushButton;
class QTreeWidget;
class TFrmFacturacion;

class TimbradosSinRegistrar : public QGroupBox {
    Q_OBJECT
public:
    explicit TimbradosSinRegistrar(TFrmFacturacion& pantalla);

    QTreeWidget* LstTimbradosSinRegistrar = nullptr;
    QPushButton* BtnRegistrarTimbrado = nullptr;

    // Refills the list from the shared database.
    void Llenar();
    // Asks the provider about each document whose answer was lost: one it
    // stamped is recorded, one it did not stamp gives its notes or payment
    // back. Tells the user what was settled; true when something was.
    bool ResolverInciertos();
    // Records (or asks about) the chosen document and tells the outcome.
    void RegistrarClick();

private:
    TFrmFacturacion& m_pantalla;
};
