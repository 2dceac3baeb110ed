/*
 * Shows product photos in a widget and in two modal dialogs. ImagenFoto holds one pixmap, paints
 * it scaled to fit, and emits clicked on a left press. TFrmMasInfo puts one large ImagenFoto in a
 * scroll area over a strip of thumbnails, and a click on a thumbnail copies its pixmap into the
 * large one; under them sits a read-only grid of field and value pairs. TFrmFotProductos lays
 * fixed-size panels, each with a photo, two labels and two buttons, into a content widget inside a
 * scroll area, and the buttons call back with the panel's row number. The two dialogs live in
 * global guarded pointers, created once by the crearFrm functions, and Seleccionar in TFrmMasInfo
 * also accepts the gallery when it is visible.
 */
#include "inventory/forms/frm_fotos.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

// Guarded pointers turn null when their dialog is destroyed, so crearFrm builds a fresh one and
// the Seleccionar handler skips a gallery that is gone.
QPointer<TFrmMasInfo> FrmMasInfo;
QPointer<TFrmFotProductos> FrmFotProductos;

namespace inventory::forms {

ImagenFoto::ImagenFoto(QWidget* parent)
    : QWidget(parent) {}

// An empty path and a file that fails to decode both end in an empty pixmap, so the widget paints
// nothing rather than keeping an earlier photo. Auto-transform applies the image file's own
// orientation before display.
void ImagenFoto::cargar(const QString& archivo) {
    QPixmap p;
    if (!archivo.isEmpty()) {
        QImageReader lector(archivo);
        lector.setAutoTransform(true);
        const QImage imagen = lector.read();
        if (!imagen.isNull())
            p = QPixmap::fromImage(imagen);
    }
    setPixmap(p);
}

// Any change of picture schedules a repaint, and paintEvent reads m_pixmap then.
void ImagenFoto::setPixmap(const QPixmap& p) {
    m_pixmap = p;
    update();
}

void ImagenFoto::setCentrado(bool centrado) {
    m_centrado = centrado;
    update();
}

// Same size as the fixed size given to each thumbnail in TFrmMasInfo.
QSize ImagenFoto::sizeHint() const {
    return {81, 77};
}

// Example: a 400×200 pixmap in a 100×100 widget scales to 100×50. Centred, the rectangle is moved
// so its centre meets the widget's, leaving about 25 pixels above and below. Not centred, it stays
// at the top-left. An empty pixmap paints nothing, and the widget shows its background.
void ImagenFoto::paintEvent(QPaintEvent*) {
    if (m_pixmap.isNull())
        return;
    // Stretched proportionally to the widget's size.
    const QSize tamano = m_pixmap.size().scaled(size(), Qt::KeepAspectRatio);
    QRect destino(QPoint(0, 0), tamano);
    if (m_centrado)
        destino.moveCenter(rect().center());
    // Smooth transformation gives filtered scaling instead of blocky nearest-pixel scaling.
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(destino, m_pixmap);
}

// Only the left button emits, and other buttons are ignored.
void ImagenFoto::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        Q_EMIT clicked();
}

} // namespace inventory::forms

using inventory::forms::ImagenFoto;

// ImgPRod is created without a parent: setWidget hands it to the scroll area, which then owns it.
TFrmMasInfo::TFrmMasInfo(QWidget* parent)
    : QDialog(parent) {
    setObjectName(u"FrmMasInfo"_s);
    setWindowTitle(u"Más Información"_s);
    setModal(true);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(u"ScrollBox1"_s);
    ImgPRod = new ImagenFoto;
    ImgPRod->setObjectName(u"ImgPRod"_s);
    ScrollBox1->setWidget(ImgPRod);

    auto* tira = new QHBoxLayout;
    tira->addStretch();
    // Each thumbnail copies its own pixmap into the big picture when clicked. An empty thumbnail
    // therefore blanks the big picture.
    for (int i = 0; i < inventory::kFotosPorProducto; ++i) {
        auto* m = new ImagenFoto(this);
        m->setObjectName(u"Miniatura%1"_s.arg(i + 1));
        m->setFixedSize(81, 77);
        connect(m, &ImagenFoto::clicked, this, [this, m] { ImgPRod->setPixmap(m->pixmap()); });
        Miniatura[i] = m;
        tira->addWidget(m);
    }
    BtnMas = new QPushButton(u"+"_s, this);
    BtnMas->setObjectName(u"BtnMas"_s);
    BtnMenos = new QPushButton(u"-"_s, this);
    BtnMenos->setObjectName(u"BtnMenos"_s);
    tira->addWidget(BtnMas);
    tira->addWidget(BtnMenos);
    tira->addStretch();

    DBGrid1 = new QTableWidget(0, 2, this);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->setHorizontalHeaderLabels({u"Campo"_s, u"Valor"_s});
    DBGrid1->setColumnWidth(0, 150);
    DBGrid1->setColumnWidth(1, 500);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();

    BtnSeleccionar = new QPushButton(u"Seleccionar"_s, this);
    BtnSeleccionar->setObjectName(u"BtnSeleccionar"_s);

    auto* v = new QVBoxLayout(this);
    v->addWidget(ScrollBox1, 3);
    v->addLayout(tira);
    v->addWidget(DBGrid1, 2);
    v->addWidget(BtnSeleccionar);
    resize(700, 720);

    connect(BtnMas, &QPushButton::clicked, this, [this] { ampliar(); });
    connect(BtnMenos, &QPushButton::clicked, this, [this] { reducir(); });
    // The dialog is accepted first, then the gallery if it is still open, and only then does
    // alSeleccionar run, with both windows closed.
    connect(BtnSeleccionar, &QPushButton::clicked, this, [this] {
        accept();
        if (FrmFotProductos && FrmFotProductos->isVisible())
            FrmFotProductos->accept();
        if (alSeleccionar)
            alSeleccionar();
    });
}

// Undoes zoom: with widgetResizable on, the scroll area sizes the picture to its viewport again,
// so it fits without scroll bars.
void TFrmMasInfo::ajustarImagen() {
    ScrollBox1->setWidgetResizable(true);
    ImgPRod->setCentrado(true);
}

// Every picture is blanked before loading, so a product with fewer photos shows no leftovers from
// the last one. Empty photo entries leave their thumbnail blank. The big picture starts as the
// first thumbnail, which is empty when the first photo is missing. The grid is emptied in every
// case, and when conDatos is false, datos is ignored and the grid is hidden.
void TFrmMasInfo::cargar(const QString& id, const QList<inventory::DatoProducto>& datos, bool conDatos) {
    ajustarImagen();
    ImgPRod->setPixmap({});
    for (ImagenFoto* m : Miniatura)
        m->setPixmap({});
    const QStringList fotos = inventory::fotosProducto(id);
    for (int i = 0; i < fotos.size(); ++i)
        if (!fotos[i].isEmpty())
            Miniatura[i]->cargar(fotos[i]);
    ImgPRod->setPixmap(Miniatura[0]->pixmap());

    DBGrid1->setRowCount(0);
    if (conDatos) {
        DBGrid1->setRowCount(int(datos.size()));
        for (int r = 0; r < datos.size(); ++r) {
            DBGrid1->setItem(r, 0, new QTableWidgetItem(datos[r].campo));
            DBGrid1->setItem(r, 1, new QTableWidgetItem(datos[r].valor));
        }
    }
    DBGrid1->setVisible(conDatos);
}

// widgetResizable is turned off so the scroll area keeps the size set here and offers scroll bars.
// Centring is dropped and the picture is moved to the origin so that it scrolls from its top-left
// corner. The new size comes from zoomFoto applied to the current size, so repeated clicks
// compound.
void TFrmMasInfo::zoom(bool mas) {
    const QSize tamano = inventory::zoomFoto(ImgPRod->size(), mas);
    ScrollBox1->setWidgetResizable(false);
    ImgPRod->setCentrado(false);
    ImgPRod->move(0, 0);
    ImgPRod->resize(tamano);
}

void TFrmMasInfo::ampliar() {
    zoom(true);
}

void TFrmMasInfo::reducir() {
    zoom(false);
}

// ImgOk and ImgZoom are hidden labels that only hold the 16-pixel style icons used on each panel's
// two buttons.
TFrmFotProductos::TFrmFotProductos(QWidget* parent)
    : QDialog(parent) {
    setObjectName(u"FrmFotProductos"_s);
    setWindowTitle(u"Fotografías Productos"_s);
    setModal(true);
    ProdHolder = new QScrollArea(this);
    ProdHolder->setObjectName(u"ProdHolder"_s);
    ProdHolder->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Contenido = new QWidget;
    ProdHolder->setWidget(Contenido);
    ImgOk = new QLabel(this);
    ImgOk->setObjectName(u"ImgOk"_s);
    ImgOk->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(16, 16));
    ImgOk->hide();
    ImgZoom = new QLabel(this);
    ImgZoom->setObjectName(u"ImgZoom"_s);
    ImgZoom->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(16, 16));
    ImgZoom->hide();
    // A panel is 150 × 180 with buttons of 83 and 59 pixels, unless the
    // buttons' captions need more with the workstation's font.
    m_seleccionar =
        QPushButton(QIcon(ImgOk->pixmap()), u"Seleccionar"_s).sizeHint().expandedTo(QSize(83, 22));
    m_masInfo = QPushButton(QIcon(ImgZoom->pixmap()), u"+ Info"_s).sizeHint().expandedTo(QSize(59, 22));
    // Example with buttons at their minimums of 83×22 and 59×22: width 4 + 83 + 59 + 4 = 150,
    // height 154 + 22 + 2 = 178, raised to 180. Wider captions widen every panel alike.
    m_panel = QSize(std::max(150, 4 + m_seleccionar.width() + m_masInfo.width() + 4),
                    std::max({180, 154 + m_seleccionar.height() + 2, 154 + m_masInfo.height() + 2}));
    // The content is always five panels wide, and its height starts at zero and grows in
    // agregarPanel.
    Contenido->resize(5 * m_panel.width(), 0);
    auto* v = new QVBoxLayout(this);
    v->addWidget(ProdHolder);
    // Room for five panels, twice the scroll bar width and 24 more pixels, so no horizontal
    // scrolling is needed.
    resize(5 * m_panel.width() + 2 * style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 24, 600);
}

// Only direct children are panels, and deleting a panel deletes its photo, labels and buttons with
// it. The count goes back to zero so the next panel takes the first place.
void TFrmFotProductos::limpiar() {
    const auto hijos = Contenido->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : hijos)
        delete w;
    m_paneles = 0;
    Contenido->resize(5 * m_panel.width(), 0);
}

// The place comes from posicionPanel with the count of panels already added. Stock of zero or
// below paints the panel orange, and autoFillBackground is needed for a QFrame to show its
// palette's Window colour.
QWidget* TFrmFotProductos::agregarPanel(int fila, const Fila& datos, std::function<void(int)> seleccionar,
                                        std::function<void(int)> masInfo) {
    auto* panel = new QFrame(Contenido);
    panel->setObjectName(u"Panel%1"_s.arg(fila));
    panel->setFrameShape(QFrame::Panel);
    panel->setGeometry(QRect(inventory::posicionPanel(m_paneles, m_panel), m_panel));
    if (datos.existencia <= 0) {
        QPalette p = panel->palette();
        p.setColor(QPalette::Window, QColor(0xFF, 0x80, 0x00)); // 33023
        panel->setPalette(p);
        panel->setAutoFillBackground(true);
    }
    auto* foto = new ImagenFoto(panel);
    // Photo in the top 120 pixels, two text lines at 123 and 138, buttons at 154: the same 154
    // used for the panel height in the constructor.
    foto->setGeometry(0, 0, m_panel.width(), 120);
    foto->cargar(inventory::rutaFoto(datos.id));
    auto* parte = new QLabel(datos.parte, panel);
    parte->setGeometry(5, 123, m_panel.width() - 10, 15);
    auto* codigo = new QLabel(datos.codigoParte + u" / "_s + datos.id, panel);
    codigo->setGeometry(5, 138, m_panel.width() - 10, 15);
    auto* sel = new QPushButton(QIcon(ImgOk->pixmap()), u"Seleccionar"_s, panel);
    sel->setObjectName(u"Seleccionar"_s);
    sel->setGeometry(QRect(QPoint(4, 154), m_seleccionar));
    sel->setProperty("fila", fila);
    auto* info = new QPushButton(QIcon(ImgZoom->pixmap()), u"+ Info"_s, panel);
    info->setObjectName(u"MasInfo"_s);
    info->setGeometry(QRect(QPoint(4 + m_seleccionar.width(), 154), m_masInfo));
    info->setProperty("fila", fila);
    // The lambdas copy the callbacks and the row number, so nothing the caller passed has to
    // outlive this call.
    connect(sel, &QPushButton::clicked, this, [seleccionar, fila] { seleccionar(fila); });
    connect(info, &QPushButton::clicked, this, [masInfo, fila] { masInfo(fila); });
    ++m_paneles;
    // geometry().bottom() is the last pixel row, so adding 1 makes the content exactly tall enough
    // to scroll to the bottom of the newest line.
    Contenido->resize(5 * m_panel.width(), panel->geometry().bottom() + 1);
    panel->show();
    return panel;
}

namespace inventory::forms {

// Creates only when no instance exists, and later calls ignore parent.
void crearFrmFotProductos(QWidget* parent) {
    if (!FrmFotProductos)
        FrmFotProductos = new TFrmFotProductos(parent);
}

void crearFrmMasInfo(QWidget* parent) {
    if (!FrmMasInfo)
        FrmMasInfo = new TFrmMasInfo(parent);
}

} // namespace inventory::forms
