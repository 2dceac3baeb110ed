#pragma once

#include <QDialog>
#include <QPointer>

class QPlainTextEdit;
class QSqlRecord;

// "Copiar Datos": a lookup row of the sale screen as one line of text to copy.
class TFrmCopiar : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCopiar(QWidget* parent = nullptr);

    // The row's values joined by single spaces, shown modally.
    void mostrar(const QSqlRecord& fila);
    static QString texto(const QSqlRecord& fila);

    QPlainTextEdit* Memo1 = nullptr;
};

extern QPointer<TFrmCopiar> FrmCopiar;
