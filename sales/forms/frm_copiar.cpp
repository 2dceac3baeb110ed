/*
 * Builds the "Copiar Datos" dialog, which is a single plain-text box, and turns a database row
 * into one space-separated line for it. texto reads a fixed list of twenty columns in the same
 * order each time, so a field keeps its position from row to row. mostrar fills the box and blocks
 * in exec until the dialog closes.
 */
#include "sales/forms/frm_copiar.h"

#include "sales/forms/sales_forms.h"

#include <QPlainTextEdit>
#include <QSqlRecord>
#include <QVBoxLayout>

QPointer<TFrmCopiar> FrmCopiar;

TFrmCopiar::TFrmCopiar(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("FrmCopiar"));
    setWindowTitle(QStringLiteral("Copiar Datos"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    resize(520, 160);
}

QString TFrmCopiar::texto(const QSqlRecord& fila) {
    static const char* const columnas[] = {
        "id",           "codigoparte",   "parte",          "marca",          "modelo",       "ano",
        "precio1",      "precio2",       "precio3",        "precio4",        "precio5",      "moneda",
        "existencia",   "marcaproducto", "CodigoDeBarras", "codigooriginal", "bodega_linea", "bodega_anaquel",
        "bodega_nivel", "famnom"};
    QStringList valores;
    for (const char* c : columnas) {
        const QString nombre = QLatin1StringView(c);
        QString v = fila.value(nombre).toString();
        // Prices 3 to 5 are held in ten-thousandths.
        if (nombre == u"precio3" || nombre == u"precio4" || nombre == u"precio5")
            v = QString::number(fila.value(nombre).toLongLong() / 10000.0);
        valores << v;
    }
    return valores.join(u' ');
}

void TFrmCopiar::mostrar(const QSqlRecord& fila) {
    Memo1->setPlainText(texto(fila));
    exec();
}

namespace sales::forms {
void createFrmCopiar(QWidget* parent) {
    // Only the first call builds the dialog, and later calls keep it whatever parent they pass. If
    // the dialog has been deleted, the QPointer reads null and a new one is made.
    if (!FrmCopiar)
        FrmCopiar = new TFrmCopiar(parent);
}
} // namespace sales::forms
