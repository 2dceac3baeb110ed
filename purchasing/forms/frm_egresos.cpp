/*
 * Windows for finance movements. TFrmEgresos lists expenses and income through ListaMovimientos
 * and opens the shared FrmModMovimientos dialog to add or modify one; TFrmModMovimientos edits and
 * saves it; TFrmCategoriasFinanzas edits the category table. The list fills the dialog's fields,
 * Tipo and IdMovimiento before exec(), and the dialog's showEvent then finishes the setup
 * according to Tipo. After saving, the dialog rereads the list through Padre2 and shows the
 * voucher.
 */
#include "purchasing/forms/frm_egresos.h"

#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/ui/grid_editor.h"
#include "purchasing/egresos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::StringLiterals;
using namespace purchasing;
using namespace purchasing::forms;

// Each button that needs this dialog does nothing while the pointer is null.
QPointer<TFrmModMovimientos> FrmModMovimientos;

// columnaFecha 2 is the index of the "fecha" column in columnas, and principal names the
// description column.
TFrmEgresos::TFrmEgresos(Contexto contexto, QWidget* parent)
    : ListaMovimientos(std::move(contexto),
                       {.nombre = u"FrmEgresos"_s,
                        .titulo = u"Egresos y Otros Ingresos"_s,
                        .columnas = {{u"id"_s, u"Id"_s},
                                     {u"titulo"_s, u"Título"_s},
                                     {u"fecha"_s, u"Fecha"_s, ModeloLista::Formato::FechaHora},
                                     {u"categoria"_s, u"Categoría"_s},
                                     {u"cantidad"_s, u"Cantidad"_s, ModeloLista::Formato::Dinero},
                                     {u"descripcion"_s, u"Descripción"_s}},
                        .principal = u"descripcion"_s,
                        .conTitulo = true,
                        .grupo = u"Categoría"_s,
                        .grupos = categoriasFinanzas,
                        .texto = u"Descripción"_s,
                        .consulta = consultaEgresos,
                        .orden = ordenEgresos,
                        .columnaFecha = 2,
                        .plantilla = u"Egresos.vtr"_s,
                        .datos = datosEgresos},
                       parent) {}

// Tipo "Nuevo" with IdMovimiento 0 makes showEvent reread the categories, set the date to now and
// show the bank controls.
void TFrmEgresos::BtnAnadirClick() {
    if (!FrmModMovimientos)
        return;
    FrmModMovimientos->Padre2 = this;
    FrmModMovimientos->Tipo = u"Nuevo"_s;
    FrmModMovimientos->IdMovimiento = 0;
    FrmModMovimientos->TxtTitulo->clear();
    // Index -1 leaves no category chosen, so "&Aceptar" stays disabled until one is picked.
    FrmModMovimientos->CmbCategorias->setCurrentIndex(-1);
    FrmModMovimientos->TxtCantidad->clear();
    FrmModMovimientos->TxtDescripcion->clear();
    FrmModMovimientos->exec();
}

void TFrmEgresos::BtnModificarClick() {
    // An Id of 0 means there is no current row, and nothing opens.
    const qint64 id = idActual(u"id"_s);
    if (!FrmModMovimientos || id == 0)
        return;
    protegido(this, [&] {
        vt::db::Query q(m_ctx.db, u"SELECT * FROM tbl_app_movimientosfinanzas WHERE Id = :id"_s);
        q.bind(u"id"_s, id).exec();
        // If the movement was deleted meanwhile, there is nothing to edit and the dialog is not
        // opened.
        if (!q.next())
            return;
        TFrmModMovimientos* d = FrmModMovimientos;
        d->Padre2 = this;
        d->Tipo = u"Modificar"_s;
        d->IdMovimiento = id;
        d->TxtTitulo->setText(q.text(u"Titulo"_s));
        elegirPorId(d->CmbCategorias, d->IndiceCategorias, q.integer(u"Categoria"_s));
        const vt::Money cantidad = q.money(u"Cantidad"_s);
        d->TxtCantidad->setText(textoCantidad(cantidad));
        d->TxtDescripcion->setText(q.text(u"Descripcion"_s));
        // The date is loaded here; any Tipo other than Retiro checks Depósito.
        d->DtpFecha->setDateTime(q.dateTime(u"Fecha"_s));
        (q.integer(u"Tipo"_s) == Retiro ? d->RbRetiro : d->RbDeposito)->setChecked(true);
        // The query lives until the lambda ends, which is only after exec() returns, so it is
        // finished before the modal dialog runs.
        q.finish();
        d->exec();
    });
}

void TFrmEgresos::BtnBorrarClick() {
    const qint64 id = idActual(u"id"_s);
    if (id == 0 || !confirmarBorrado(u"¿En verdad quieres eliminar el movimiento?"_s))
        return;
    // The list is reread whether or not the delete succeeded.
    protegido(this, [&] { borrarMovimientoFinanzas(m_ctx.db, id); });
    leerLista();
}

TFrmModMovimientos::TFrmModMovimientos(Contexto contexto, QWidget* parent)
    : DialogoFinanzas(std::move(contexto), u"FrmModMovimientos"_s, u"Movimientos"_s, parent) {
    TxtTitulo = caja(u"TxtTitulo"_s);
    CmbCategorias = new QComboBox(this);
    CmbCategorias->setObjectName(u"CmbCategorias"_s);
    RbRetiro = opcion(u"RbRetiro"_s, u"Retiro"_s);
    // Retiro starts checked; BtnModificarClick sets one of the pair from the stored record.
    RbRetiro->setChecked(true);
    RbDeposito = opcion(u"RbDeposito"_s, u"Depósito"_s);
    DtpFecha = fechaHora(u"DtpFecha"_s);
    TxtCantidad = cajaNumeros(u"TxtCantidad"_s);
    TxtDescripcion = caja(u"TxtDescripcion"_s);
    ChkAfectarBancos = new QCheckBox(u"Afectar Bancos"_s, this);
    ChkAfectarBancos->setObjectName(u"ChkAfectarBancos"_s);
    LblCuenta = new QLabel(u"Cuenta"_s, this);
    LblCuenta->setObjectName(u"LblCuenta"_s);
    CmbCuenta = new QComboBox(this);
    CmbCuenta->setObjectName(u"CmbCuenta"_s);
    // The account can be chosen only while "Afectar Bancos" is ticked; the toggled handler below
    // keeps the two in step.
    CmbCuenta->setEnabled(false);

    auto* form = new QFormLayout;
    form->addRow(u"Título"_s, TxtTitulo);
    form->addRow(u"Categoría"_s, CmbCategorias);
    // With no category yet "&Aceptar" cannot be pressed; this says what to do.
    LblSinCategorias = new QLabel(u"Aún no hay categorías: da de alta una en \"Categorías\" (Finanzas) para "
                                  u"poder aceptar el movimiento."_s,
                                  this);
    LblSinCategorias->setObjectName(u"LblSinCategorias"_s);
    LblSinCategorias->setWordWrap(true);
    LblSinCategorias->setStyleSheet(u"color: #b00000;"_s);
    LblSinCategorias->hide();
    form->addRow(LblSinCategorias);
    form->addRow(enFila({RbRetiro, RbDeposito}));
    form->addRow(u"Fecha"_s, DtpFecha);
    form->addRow(u"Cantidad"_s, conUnidad(u"$"_s, TxtCantidad));
    form->addRow(u"Descripción"_s, TxtDescripcion);
    form->addRow(enFila({ChkAfectarBancos, LblCuenta, CmbCuenta}));
    terminar(form);

    // Unticking also disables the account list and rechecks "&Aceptar", which then no longer needs
    // an account.
    connect(ChkAfectarBancos, &QCheckBox::toggled, this, [this](bool si) {
        CmbCuenta->setEnabled(si);
        revisarAceptar();
    });
    connect(CmbCategorias, &QComboBox::currentIndexChanged, this, &TFrmModMovimientos::revisarAceptar);
    connect(CmbCuenta, &QComboBox::currentIndexChanged, this, &TFrmModMovimientos::revisarAceptar);
    connect(BtnAceptar, &QPushButton::clicked, this, &TFrmModMovimientos::BtnAceptarClick);
    // Both reads end in revisarAceptar, so the button state matches the lists from the start.
    leerCategorias();
    leerCuentas();
}

void TFrmModMovimientos::leerCategorias() {
    protegido(this, [this] { llenarLista(CmbCategorias, categoriasFinanzas(m_ctx.db), IndiceCategorias); });
    revisarAceptar();
}

void TFrmModMovimientos::leerCuentas() {
    protegido(this, [this] { llenarLista(CmbCuenta, cuentasParaEgresos(m_ctx.db), IndiceCuentas); });
    revisarAceptar();
}

// A category must be chosen, and an account when the bank is to be posted.
void TFrmModMovimientos::revisarAceptar() {
    // Example: with a category chosen, "Afectar Bancos" ticked and no account (index -1), the
    // button stays disabled until an account is picked.
    LblSinCategorias->setVisible(CmbCategorias->count() == 0);
    BtnAceptar->setEnabled(CmbCategorias->currentIndex() >= 0 &&
                           (!ChkAfectarBancos->isChecked() || CmbCuenta->currentIndex() >= 0));
}

void TFrmModMovimientos::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Accounts are reread on every opening but categories only for a new movement, so an edited
    // movement keeps the category that BtnModificarClick selected.
    leerCuentas();
    const bool nuevo = Tipo == u"Nuevo";
    if (nuevo) {
        leerCategorias();
        DtpFecha->setDateTime(vt::clock::now());
    } else {
        // A modified movement never posts to a bank. Unticking the box also disables the account
        // list, and the bank controls are hidden below.
        ChkAfectarBancos->setChecked(false);
    }
    ChkAfectarBancos->setVisible(nuevo);
    LblCuenta->setVisible(nuevo);
    CmbCuenta->setVisible(nuevo);
    TxtTitulo->setFocus();
}

void TFrmModMovimientos::reject() {
    // This makes the next opening start with the bank unticked and the account list disabled.
    ChkAfectarBancos->setChecked(false);
    CmbCuenta->setEnabled(false);
    QDialog::reject();
}

void TFrmModMovimientos::BtnCancelarClick() {
    reject();
}

void TFrmModMovimientos::BtnAceptarClick() {
    const auto categoria = idElegido(CmbCategorias, IndiceCategorias);
    const bool nuevo = Tipo == u"Nuevo";
    // An account is passed only for a new movement with "Afectar Bancos" ticked; otherwise cuenta
    // is nullopt.
    const std::optional<qint64> cuenta =
        nuevo && ChkAfectarBancos->isChecked() ? idElegido(CmbCuenta, IndiceCuentas) : std::nullopt;
    // Repeats the rule of revisarAceptar for calls that do not go through the enabled button.
    if (!categoria || (nuevo && ChkAfectarBancos->isChecked() && !cuenta))
        return;
    // For a modification id stays IdMovimiento. For a new movement it becomes the Id returned by
    // agregarMovimientoFinanzas, and the voucher uses it.
    qint64 id = IdMovimiento;
    const bool hecho = protegido(this, [&] {
        MovimientoFinanzas m;
        m.cantidad = leerCantidad(TxtCantidad->text());
        m.titulo = TxtTitulo->text();
        m.categoria = *categoria;
        m.tipo = RbRetiro->isChecked() ? Retiro : Deposito;
        m.descripcion = TxtDescripcion->text();
        m.fecha = DtpFecha->dateTime();
        if (nuevo)
            id = agregarMovimientoFinanzas(m_ctx.db, m, cuenta);
        else
            modificarMovimientoFinanzas(m_ctx.db, id, m);
    });
    // On failure the dialog stays open with the data the user entered.
    if (!hecho)
        return;
    if (Padre2)
        Padre2->leerLista();
    ChkAfectarBancos->setChecked(false);
    CmbCuenta->setEnabled(false);
    // The dialog closes before the voucher opens, so the report appears over the list and not over
    // a closed dialog.
    accept();
    mostrarVoucher(id);
}

void TFrmModMovimientos::mostrarVoucher(qint64 id) {
    // The report is parented to the list window while that window still exists, or else to this
    // dialog's parent.
    QWidget* sobre = Padre2 ? static_cast<QWidget*>(Padre2.data()) : parentWidget();
    protegido(sobre, [&] { mostrarReporte(u"MovimientoFinanzas.vtr"_s, datosVoucher(m_ctx.db, id), sobre); });
}

TFrmCategoriasFinanzas::TFrmCategoriasFinanzas(Contexto contexto, QWidget* parent)
    : QWidget(parent)
    , m_ctx(std::move(contexto)) {
    setObjectName(u"FrmCategoriasFinanzas"_s);
    setWindowTitle(u"Categorias Finanzas"_s);
    DBGrid1 = new vt::ui::GridEditor(m_ctx.db, u"tbl_app_categoriasfinanzas"_s, this);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->setColumns({{u"Categoria"_s, u"Categoría"_s}});
    BtnAgregar = boton(this, u"BtnAgregar"_s, u"Agregar Categoría"_s);
    BtnBorrar = boton(this, u"BtnBorrar"_s, u"Borrar Categoría"_s);
    botonesSobre(this, {BtnAgregar, BtnBorrar}, DBGrid1);
    // Adding goes straight to the grid editor; deleting asks first.
    connect(BtnAgregar, &QPushButton::clicked, DBGrid1, &vt::ui::GridEditor::addRow);
    connect(BtnBorrar, &QPushButton::clicked, this, [this] {
        // There is nothing to delete when the grid is empty or has no current cell.
        if (DBGrid1->rows() == 0 || !DBGrid1->currentIndex().isValid())
            return;
        if (vt::ui::dialogs().question(this, u"¿Estas seguro de querer borrar la categoría?"_s))
            protegido(this, [this] { DBGrid1->deleteCurrent(); });
    });
    // A delete request from the grid itself goes through the button, so it gets the same checks
    // and the same question.
    connect(DBGrid1, &vt::ui::GridEditor::deleteRequested, BtnBorrar, &QPushButton::click);
    // Loads the category table once, when the window is built.
    protegido(this, [this] { DBGrid1->reload(); });
}
