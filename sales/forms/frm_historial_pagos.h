#pragma once

#include <QDialog>
#include <QPointer>
#include <QSqlDatabase>

#include <functional>

class QCalendarWidget;
class QPushButton;

namespace vt::report {
class Report;
}

// Prints the payments of the customer loaded in the newest store-credit window
// within a range of days.
class TFrmHistorialPagos : public QDialog {
    Q_OBJECT
public:
    explicit TFrmHistorialPagos(const QSqlDatabase& db, QWidget* parent = nullptr);

    // "Generar Reporte": prepares the history, shows it and closes.
    void BtnGenerarClick();

    // Shows a prepared report; the preview window unless a test replaces it.
    std::function<void(vt::report::Report&)> mostrar;

    QCalendarWidget* CalDe = nullptr;
    QCalendarWidget* CalA = nullptr;
    QPushButton* BtnGenerar = nullptr;

private:
    QSqlDatabase m_db;
};

extern QPointer<TFrmHistorialPagos> FrmHistorialPagos;
