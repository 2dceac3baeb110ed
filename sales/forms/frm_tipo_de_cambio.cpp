/*
 * Keeps the pesos-per-dollar rate for the whole run. The constructor reads the stored rate into
 * m_tipoCambio and puts it in the box, and each later showing reads again only if that first read
 * failed, then shows the rate with the text selected. Saving parses the box, writes the rate to
 * the database and only then adopts it, so a refused or failed save leaves the previous rate in
 * use. The one dialog lives in the FrmTipoDeCambio pointer, which createFrmTipoDeCambio fills once
 * and tipoDeCambio reads.
 */
#include "sales/forms/frm_tipo_de_cambio.h"

#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/ui/dialogs.h"
#include "sales/tipo_de_cambio.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpressionValidator>

QPointer<TFrmTipoDeCambio> FrmTipoDeCambio;

TFrmTipoDeCambio::TFrmTipoDeCambio(const QSqlDatabase& db, QWidget* parent)
    : QDialog(parent)
    , m_db(db) {
    setObjectName(QStringLiteral("FrmTipoDeCambio"));
    setWindowTitle(QStringLiteral("Tipo de Cambio"));
    setModal(true);

    TxtTipoCambio = new QLineEdit(this);
    TxtTipoCambio->setObjectName(QStringLiteral("TxtTipoCambio"));
    // Digits and one decimal separator (the workstation's or '.').
    const QString punto = QRegularExpression::escape(QLocale().decimalPoint());
    // Example with a comma as the workstation's separator: "17.5" and "17,5" are accepted, while
    // "17.5.1" and "1,234.5" are refused.
    TxtTipoCambio->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*([.]|") % punto % QStringLiteral(")?[0-9]*")),
        TxtTipoCambio));
    BtnGuardar = new QPushButton(QStringLiteral("Guardar"), this);
    BtnGuardar->setObjectName(QStringLiteral("BtnGuardar"));
    // Off, so the button never becomes the dialog's default and Enter in the box saves only once,
    // through returnPressed.
    BtnGuardar->setAutoDefault(false);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Pesos x"), this));
    layout->addWidget(TxtTipoCambio);
    layout->addWidget(new QLabel(QStringLiteral("Dolar"), this));
    layout->addWidget(BtnGuardar);

    connect(BtnGuardar, &QPushButton::clicked, this, &TFrmTipoDeCambio::BtnGuardarClick);
    connect(TxtTipoCambio, &QLineEdit::returnPressed, this, &TFrmTipoDeCambio::BtnGuardarClick);

    leer();
    mostrar();
    vt::ui::startEachShowingFresh(this);
}

bool TFrmTipoDeCambio::leer() {
    try {
        m_tipoCambio = sales::leerTipoDeCambio(m_db);
        m_leido = true;
    } catch (const vt::DbError& e) {
        qCWarning(lcSales) << "reading the exchange rate:" << e.text();
    }
    return m_leido;
}

void TFrmTipoDeCambio::mostrar() {
    QLocale l;
    // No group separators, which the box's validator would refuse: 1234.5 shows as "1234.5".
    // FloatingPointShortest drops trailing zeros, so 17.50 shows as "17.5".
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    TxtTipoCambio->setText(l.toString(m_tipoCambio, 'f', QLocale::FloatingPointShortest));
}

void TFrmTipoDeCambio::showEvent(QShowEvent* event) {
    // Read again only when reading at start-up failed; an edit left unsaved is dropped.
    if (!m_leido)
        leer();
    mostrar();
    TxtTipoCambio->selectAll();
    TxtTipoCambio->setFocus();
    QDialog::showEvent(event);
}

void TFrmTipoDeCambio::BtnGuardarClick() {
    try {
        const double t = sales::tipoDeCambioCapturado(TxtTipoCambio->text());
        sales::guardarTipoDeCambio(m_db, t);
        m_tipoCambio = t;
        m_leido = true;
        accept();
    } catch (const vt::BusinessError& e) {
        vt::ui::dialogs().warning(this, e.message());
    } catch (const vt::DbError& e) {
        qCWarning(lcSales) << "saving the exchange rate:" << e.text();
        vt::ui::dialogs().error(this, e);
    }
}

namespace sales::forms {

void createFrmTipoDeCambio(const QSqlDatabase& db, QWidget* parent) {
    if (!FrmTipoDeCambio)
        FrmTipoDeCambio = new TFrmTipoDeCambio(db, parent);
}

double tipoDeCambio() {
    return FrmTipoDeCambio ? FrmTipoDeCambio->TipoCambio() : 0.0;
}

} // namespace sales::forms
