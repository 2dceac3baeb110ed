#pragma once

#include "core/config.h"
#include "platform/report/report.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace sales {

// How this workstation prints a sales note (its ticket settings).
struct ImpresionNota {
    enum Modo { Ninguno = 0, Directo = 1, Vista = 2 };
    QString plantilla; // template base name: NotaPI or NotaPICredito
    QString impresora; // printer name
    int copias = 1;    // copies when printing directly
    int modo = Ninguno;
};

// The settings of the cash note (printer 42, copies 53, mode 54) or of the credit
// note (46, 57, 58).
ImpresionNota impresionNota(const core::ConfigCache& conf, bool credito);

// Loads the note's template (from Reportes/ of the installation, after choosing
// the printer) and gives it the note's data: DSQTicket (the note's lines with
// the header's payments, user and seller names and each product's catalogue
// columns), DSQClientes (the customer's row, or none), DSConLetra (the total with
// its amount legend), DSDatosEmpresa (the company data) and the variable
// NomCliente (the customer's name, or "Publico En General"). With
// `precioSinIva` (a reprint) DSQTicket's precio is the unit price before tax,
// while subtotal stays the quantity times the price as sold.
void cargarNota(vt::report::Report& r, const QSqlDatabase& db, qint64 folio, const ImpresionNota& como,
                bool precioSinIva = false);

// The datasets and variables of note `folio` alone (what the designer lists too).
void datosNota(vt::report::Report& r, const QSqlDatabase& db, qint64 folio, bool precioSinIva = false);

// Prints the note as the settings say: mode 1 prepares and prints it `copias`
// times without a dialog, calling `entreCopias` after every copy but the last;
// mode 2 prepares it and hands it to `vista`; any other mode prints nothing.
// Throws vt::BusinessError when the printer refuses a copy.
void imprimirNota(const QSqlDatabase& db, qint64 folio, const ImpresionNota& como,
                  const std::function<void()>& entreCopias,
                  const std::function<void(vt::report::Report&)>& vista);

} // namespace sales
