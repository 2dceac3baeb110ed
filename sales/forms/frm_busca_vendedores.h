#pragma once

#include "sales/sellers.h"

#include <QDialog>
#include <QPointer>
#include <QSqlDatabase>

class QLineEdit;
class QTableWidget;

// The seller search, built at start-up and shown modally: the chosen seller
// becomes the current one of the newest seller catalogue window.
class TFrmBuscaVendedores : public QDialog {
    Q_OBJECT
public:
    explicit TFrmBuscaVendedores(const QSqlDatabase& db, QWidget* parent = nullptr);

    // Moves the newest catalogue window to the list's current seller and closes.
    void entregar();

    QLineEdit* TxtNombre = nullptr;
    QTableWidget* Grid = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void llenar();

    QSqlDatabase m_db;
    QList<sales::Seller> m_rows;
};

extern QPointer<TFrmBuscaVendedores> FrmBuscaVendedores;
