#pragma once

#include <QDialog>
#include <QPointer>
#include <QSqlDatabase>

class QLineEdit;
class QPushButton;

// The exchange rate, pesos per dollar. Made once at start-up, when it reads the
// stored rate; that rate, or the last one saved here, is the one the sale lines
// of dollar-priced products use for the rest of the run.
class TFrmTipoDeCambio : public QDialog {
    Q_OBJECT
public:
    explicit TFrmTipoDeCambio(const QSqlDatabase& db, QWidget* parent = nullptr);

    // The rate in use; 0 while none has been set.
    double TipoCambio() const { return m_tipoCambio; }

    // Stores the rate typed in the box and closes; a rate refused or not written
    // is told and the dialog stays open.
    void BtnGuardarClick();

    QLineEdit* TxtTipoCambio = nullptr;
    QPushButton* BtnGuardar = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool leer();
    void mostrar();

    QSqlDatabase m_db;
    double m_tipoCambio = 0;
    bool m_leido = false;
};

extern QPointer<TFrmTipoDeCambio> FrmTipoDeCambio;

namespace sales::forms {

// Makes the start-up dialog FrmTipoDeCambio (once), which reads the stored rate.
void createFrmTipoDeCambio(const QSqlDatabase& db, QWidget* parent = nullptr);
// The exchange rate in use (FrmTipoDeCambio's); 0 when none is set or the dialog
// was not made.
double tipoDeCambio();

} // namespace sales::forms
