/*
 * Builds the titled, empty child window that deletes itself on close, and its global pointer.
 */
#include "core/forms/frm_fantasma.h"

QPointer<TFrmFantasma> FrmFantasma;

TFrmFantasma::TFrmFantasma(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("FrmFantasma"));
    setWindowTitle(QStringLiteral("Espera un momento por favor..."));
    setAttribute(Qt::WA_DeleteOnClose);
}
