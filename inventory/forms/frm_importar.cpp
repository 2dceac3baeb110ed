/*
 * Imports catalogue rows from one sheet of an .xls workbook. Opening a file lists its sheets.
 * Choosing a sheet fills the preview table and offers that sheet's headings in every column box.
 * Importar checks the required boxes and the sheet, asks the questions for the chosen mode, then
 * runs Importacion with callbacks for progress, cancellation and errors. Cancelar, m_corriendo and
 * m_cerrarAlTerminar are shared between those callbacks, the Cancelar button and closeEvent,
 * because the run lets window events through after each row.
 */
#include "inventory/forms/frm_importar.h"

#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/ui/dialogs.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace inventory::importacion;

// Set by the constructor itself to the newest window.
QPointer<TFrmImportar> FrmImportar;

namespace {
// Shared by the required boxes and the legend that explains them.
const QString kObligatorio = u"background-color: rgb(255, 151, 151);"_s;
}

TFrmImportar::TFrmImportar(inventory::forms::Contexto contexto, QWidget* parent)
    : QWidget(parent)
    , m_ctx(std::move(contexto)) {
    FrmImportar = this;
    setObjectName(u"FrmImportar"_s);
    setWindowTitle(u"Importar Datos desde Excel"_s);
    setMinimumSize(1000, 700);

    BitBtn1 = new QPushButton(u"Buscar"_s, this);
    LstHojas = new QComboBox(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_qexcel = new QStandardItemModel(this);
    DBGrid1->setModel(m_qexcel);

    auto* archivo = new QHBoxLayout;
    archivo->addWidget(new QLabel(u"Seleccionar Archivo (Excel en formato 97-2003 .xls):"_s, this));
    archivo->addWidget(BitBtn1);
    archivo->addWidget(new QLabel(u"Selecciona la hoja:"_s, this));
    archivo->addWidget(LstHojas, 1);

    // Product boxes named here are painted as required; every box of the Semejantes group is
    // painted too.
    const QStringList pintadas{u"TxtMarca"_s, u"TxtModelo"_s, u"TxtAnos"_s, u"TxtProducto"_s,
                               u"TxtMedidas"_s};
    // Each box takes three grid columns: label, list and an X button. X sets the index to -1,
    // which columnas() treats as not assigned and leaves out. The product and price labels are
    // shown in red.
    auto caja = [&](const Caja& c, QGridLayout* g, int fila, int col, bool pintada) {
        auto* etiqueta = new QLabel(c.etiqueta, this);
        if (c.nombre == u"TxtProducto" || c.nombre == u"txtprecio")
            etiqueta->setStyleSheet(u"color: red;"_s);
        auto* cmb = new QComboBox(this);
        cmb->setObjectName(c.nombre);
        if (pintada)
            cmb->setStyleSheet(kObligatorio);
        auto* x = new QPushButton(u"X"_s, this);
        x->setFixedWidth(24);
        connect(x, &QPushButton::clicked, cmb, [cmb] { cmb->setCurrentIndex(-1); });
        g->addWidget(etiqueta, fila, col * 3);
        g->addWidget(cmb, fila, col * 3 + 1);
        g->addWidget(x, fila, col * 3 + 2);
        cajas.insert(c.nombre, cmb);
    };
    auto* producto = new QGridLayout;
    const QList<Caja> deProducto = cajasProducto();
    // Four boxes to a grid row. Example: box 5 goes to row 1, position 1, which is grid columns 3
    // to 5.
    for (int i = 0; i < deProducto.size(); ++i)
        caja(deProducto[i], producto, i / 4, i % 4, pintadas.contains(deProducto[i].nombre));
    auto* semejantes = new QGroupBox(u"Semejantes"_s, this);
    auto* gs = new QGridLayout(semejantes);
    // One row per application n from 1 to 10, with each box of that application in its own
    // position.
    for (int n = 1; n <= 10; ++n) {
        const QList<Caja> cs = cajasSemejante(n);
        for (int i = 0; i < cs.size(); ++i)
            caja(cs[i], gs, n - 1, i, true);
    }

    auto* leyenda = new QLabel(u"Campos Obligatorios"_s, this);
    leyenda->setStyleSheet(kObligatorio);
    RbBorrar = new QRadioButton(u"Borrar todos los datos anteriores y agregar los registros nuevos."_s, this);
    RbNuevos = new QRadioButton(u"Agregar todo como registros nuevos, sin borrar lo actual."_s, this);
    RbActualizar = new QRadioButton(u"Actualizar el catálogo, modificando existentes y agregando nuevos. (Se "
                                    u"requiere del código original para la actualización)"_s,
                                    this);
    BitBtn2 = new QPushButton(u"Importar"_s, this);
    BitBtn30 = new QPushButton(u"Cancelar"_s, this);
    pb = new QProgressBar(this);
    pb->setValue(0);

    auto* l = new QVBoxLayout(this);
    l->addLayout(archivo);
    l->addWidget(DBGrid1, 1);
    l->addWidget(new QLabel(u"Seleccionar las columnas para cada uno de los campos"_s, this));
    l->addLayout(producto);
    // Ten rows of further applications do not fit a 768-pixel screen with the
    // rest: they scroll.
    auto* desplazable = new QScrollArea(this);
    desplazable->setObjectName(u"ScrollSemejantes"_s);
    desplazable->setWidgetResizable(true);
    desplazable->setFrameShape(QFrame::NoFrame);
    desplazable->setWidget(semejantes);
    l->addWidget(desplazable, 1);
    l->addWidget(leyenda);
    l->addWidget(RbBorrar);
    l->addWidget(RbNuevos);
    l->addWidget(RbActualizar);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(BitBtn2);
    botones->addWidget(BitBtn30);
    l->addLayout(botones);
    l->addWidget(pb);

    connect(BitBtn1, &QPushButton::clicked, this, &TFrmImportar::BitBtn1Click);
    connect(LstHojas, &QComboBox::activated, this, &TFrmImportar::LstHojasChange);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrmImportar::BitBtn2Click);
    // Only raises the flag; the run reads it through avisos.cancelar between rows.
    connect(BitBtn30, &QPushButton::clicked, this, [this] { Cancelar = true; });
}

TFrmImportar::~TFrmImportar() = default;

// An empty path means the file dialog was dismissed.
void TFrmImportar::BitBtn1Click() {
    const QString path = vt::ui::dialogs().openFile(this, u"Abrir"_s, {}, {});
    if (!path.isEmpty())
        abrirArchivo(path);
}

// m_libro is replaced only after the sheet names are read, and on failure it is reset so
// LstHojasChange does nothing. Two messages are shown: the general one, then the reader's own.
void TFrmImportar::abrirArchivo(const QString& path) {
    // The sheet shown before is closed whatever happens.
    m_hoja = {};
    m_qexcel->clear();
    try {
        auto libro = std::make_unique<vt::xls::Workbook>(path);
        const QStringList hojas = libro->sheetNames();
        m_libro = std::move(libro);
        LstHojas->clear();
        LstHojas->addItems(hojas);
        // No sheet is chosen until the user activates one, since activated fires only on a user's
        // choice.
        LstHojas->setCurrentIndex(-1);
    } catch (const vt::xls::ReadError& e) {
        m_libro.reset();
        vt::ui::dialogs().error(this, u"No se puede abrir el archivo "_s + path +
                                          u" por favor revisa que este en el formato correcto. Gracias!"_s);
        vt::ui::dialogs().error(this, e.message());
    }
}

// A sheet that fails to read leaves the preview and the boxes as they were.
void TFrmImportar::LstHojasChange() {
    if (!m_libro || LstHojas->currentIndex() < 0)
        return;
    try {
        m_hoja = m_libro->sheet(LstHojas->currentText());
    } catch (const vt::xls::ReadError& e) {
        vt::ui::dialogs().error(this, e.message());
        return;
    }
    m_qexcel->clear();
    // The preview has one column per heading and shows every value as text.
    m_qexcel->setColumnCount(int(m_hoja.columns.size()));
    m_qexcel->setHorizontalHeaderLabels(m_hoja.columns);
    for (const QVariantList& fila : std::as_const(m_hoja.rows)) {
        QList<QStandardItem*> items;
        for (const QVariant& v : fila)
            items << new QStandardItem(v.toString());
        m_qexcel->appendRow(items);
    }
    for (int c = 0; c < m_qexcel->columnCount(); ++c)
        DBGrid1->setColumnWidth(c, 50);
    // Every box is refilled with the new headings and left unassigned, so choices made for an
    // earlier sheet are lost.
    for (QComboBox* cmb : std::as_const(cajas)) {
        cmb->clear();
        cmb->addItems(m_hoja.columns);
        cmb->setCurrentIndex(-1);
    }
}

// Example: with headings Precio and Marca, picking Marca in a box stores column 1 for that box's
// name.
Columnas TFrmImportar::columnas() const {
    // Each box lists the sheet's headings in the sheet's order: the item picked
    // is the column's position, whatever its heading says.
    Columnas c;
    for (auto it = cajas.cbegin(); it != cajas.cend(); ++it)
        if (it.value()->currentIndex() >= 0)
            c.insert(it.key(), it.value()->currentIndex());
    return c;
}

// The enCurso check stops a second run that could start from a click during processEvents in a
// running import.
void TFrmImportar::BitBtn2Click() {
    if (Importacion::enCurso())
        return;
    const Columnas c = columnas();
    try {
        revisarObligatorias(c);
    } catch (const vt::BusinessError& e) {
        vt::ui::dialogs().warning(this, e.message());
        return;
    }
    try {
        revisarHoja(m_hoja, c);
    } catch (const vt::BusinessError& e) {
        vt::ui::dialogs().error(this, e.message());
        return;
    }
    Modo modo = Modo::Agregar;
    // With no option chosen, the mode is Agregar and no question is asked. Otherwise a "no" to any
    // question ends here, before any row is touched.
    if (RbBorrar->isChecked() || RbNuevos->isChecked() || RbActualizar->isChecked()) {
        modo = RbBorrar->isChecked()       ? Modo::Reemplazar
               : RbActualizar->isChecked() ? Modo::Actualizar
                                           : Modo::Agregar;
        for (const QString& pregunta : preguntas(modo))
            if (!vt::ui::dialogs().question(this, pregunta))
                return;
    }

    // One step per sheet row; avance adds one each time.
    pb->setMaximum(int(m_hoja.rows.size()));
    pb->setValue(0);
    BitBtn2->setEnabled(false);
    Importacion::Avisos avisos;
    avisos.cancelar = [this] { return Cancelar; };
    // Selects the row just handled in the preview. processEvents lets the Cancelar button and the
    // close box reach the window during the run.
    avisos.avance = [this](int fila, int) {
        DBGrid1->setCurrentIndex(m_qexcel->index(fila, 0));
        pb->setValue(pb->value() + 1);
        QCoreApplication::processEvents();
    };
    avisos.fallo = [this](const QString& m) { vt::ui::dialogs().error(this, m); };
    m_corriendo = true;
    try {
        const auto fin = Importacion(m_ctx.db, m_hoja, c, modo).ejecutar(avisos);
        // The flag is cleared after a cancelled run so the next run is not cancelled at once.
        if (fin == Importacion::Fin::Cancelado) {
            Cancelar = false;
            vt::ui::dialogs().information(this, u"El proceso ha sido cancelado"_s);
        } else {
            vt::ui::dialogs().information(this, u"Proceso Terminado Exitósamente!"_s);
        }
    } catch (const vt::BusinessError& e) {
        vt::ui::dialogs().warning(this, e.message());
    } catch (const vt::DbError& e) {
        qCWarning(lcInventory) << "import stopped:" << e.text();
        vt::ui::dialogs().error(this, e);
    }
    // The window closes through a queued call, after this handler has returned and the run is
    // over.
    m_corriendo = false;
    BitBtn2->setEnabled(true);
    if (m_cerrarAlTerminar)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TFrmImportar::closeEvent(QCloseEvent* e) {
    if (m_corriendo) {
        // The run lets window messages through after each row: the window must
        // outlive it. The run stops before the next row and the window closes then.
        Cancelar = true;
        m_cerrarAlTerminar = true;
        e->ignore();
        return;
    }
    // With no run under way, the window closes as usual.
    QWidget::closeEvent(e);
}
