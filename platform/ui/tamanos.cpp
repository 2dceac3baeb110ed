#include "platform/ui/tamanos.h"

#include "platform/ui/ventanas.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace vt::ui {
namespace {

constexpr char kAjuste[] = "vt_ajuste_columnas";
constexpr char kPrincipal[] = "vt_columna_principal";
constexpr char kVentanaAjustada[] = "vt_ventana_ajustada";
constexpr char kColocada[] = "vt_dialogo_colocado";
constexpr char kAreaPantalla[] = "vt_area_pantalla";
constexpr char kMinimos[] = "vt_anchos_minimos";
// Content alone never makes a column wider than this; its caption may.
constexpr int kAnchoMaximoContenido = 480;
// Nor does it make a grid ask for more than this.
constexpr int kAnchoMaximoGrid = 1000;

QHeaderView* encabezado(const QAbstractItemView* grid) {
    if (auto* t = qobject_cast<const QTableView*>(grid))
        return t->horizontalHeader();
    if (auto* t = qobject_cast<const QTreeView*>(grid))
        return t->header();
    return nullptr;
}

// Follows one grid: its model's changes and its size.
class AjusteColumnas final : public QObject {
public:
    explicit AjusteColumnas(QAbstractItemView* grid)
        : QObject(grid)
        , m_grid(grid)
        , m_header(encabezado(grid)) {
        setObjectName(QString::fromLatin1(kAjuste));
        m_pendiente.setSingleShot(true);
        m_pendiente.setInterval(0);
        connect(&m_pendiente, &QTimer::timeout, this, &AjusteColumnas::ajustar);
        grid->viewport()->installEventFilter(this);
        // The main column takes the spare width, not the last one.
        m_header->setStretchLastSection(false);
        // A column the user drags to a width keeps it.
        connect(m_header, &QHeaderView::sectionResized, this, [this](int c, int, int nuevo) {
            if (!m_ocupado && nuevo > 0 && (QGuiApplication::mouseButtons() & Qt::LeftButton))
                m_delUsuario.insert(c);
        });
        seguirModelo();
    }

    // Sizes the columns now.
    void ajustar() {
        if (!m_grid || !m_header)
            return;
        seguirModelo();
        QAbstractItemModel* modelo = m_grid->model();
        if (!modelo)
            return;
        m_ocupado = true;
        const QVariantMap minimos = m_grid->property(kMinimos).toMap();
        const int n = m_header->count();
        QList<int> ancho(n, 0);
        for (int c = 0; c < n; ++c) {
            if (m_header->isSectionHidden(c) || m_header->sectionSize(c) == 0 ||
                m_header->sectionResizeMode(c) != QHeaderView::Interactive || m_delUsuario.contains(c)) {
                ancho[c] = -1;
                continue;
            }
            if (!m_base.contains(c)) // the width the screen gave, when it gave one
                m_base.insert(c, m_header->sectionSize(c) == m_header->defaultSectionSize()
                                     ? 0
                                     : m_header->sectionSize(c));
            const int contenido = std::min(m_grid->sizeHintForColumn(c), kAnchoMaximoContenido);
            ancho[c] = std::max({m_base.value(c), m_header->sectionSizeHint(c), contenido,
                                 minimos.value(QString::number(c)).toInt()});
        }
        int principal = m_grid->property(kPrincipal).isValid() ? m_grid->property(kPrincipal).toInt() : -1;
        if (principal < 0 || principal >= n || ancho[principal] < 0)
            principal = int(std::max_element(ancho.begin(), ancho.end()) - ancho.begin());
        int ocupado = 0;
        for (int c = 0; c < n; ++c)
            if (!m_header->isSectionHidden(c))
                ocupado += ancho[c] >= 0 ? ancho[c] : m_header->sectionSize(c);
        m_necesario = ocupado;
        // A grid whose columns have usual widths keeps room to show them all.
        if (!minimos.isEmpty())
            m_grid->setMinimumWidth(std::min(ocupado + 2 * m_grid->frameWidth() +
                                                 m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2,
                                             kAnchoMaximoGrid));
        if (principal < n && ancho[principal] >= 0) {
            const int sobra = m_grid->viewport()->width() - ocupado;
            if (sobra > 0)
                ancho[principal] += sobra;
        }
        for (int c = 0; c < n; ++c)
            if (ancho[c] >= 0 && ancho[c] != m_header->sectionSize(c))
                m_header->resizeSection(c, ancho[c]);
        m_ocupado = false;
    }

    // The width the columns ask for (the main one without the spare width),
    // beyond the grid's own frame and headers.
    int anchoNecesario() const { return m_necesario; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_grid && watched == m_grid->viewport() && event->type() == QEvent::Resize)
            m_pendiente.start();
        return false;
    }

private:
    void seguirModelo() {
        QAbstractItemModel* modelo = m_grid ? m_grid->model() : nullptr;
        if (modelo == m_modelo)
            return;
        if (m_modelo)
            disconnect(m_modelo, nullptr, this, nullptr);
        m_modelo = modelo;
        m_base.clear();
        m_delUsuario.clear();
        if (!modelo)
            return;
        auto pedir = [this] { m_pendiente.start(); };
        connect(modelo, &QAbstractItemModel::modelReset, this, pedir);
        connect(modelo, &QAbstractItemModel::layoutChanged, this, pedir);
        // A list read a page at a time adds rows as the user scrolls: pages that
        // start beyond the rows a measure reads change no width.
        connect(modelo, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex& parent, int first, int) {
                    if (!parent.isValid() && masAllaDeLoMedido(first))
                        return;
                    m_pendiente.start();
                });
        connect(modelo, &QAbstractItemModel::columnsInserted, this, pedir);
        connect(modelo, &QAbstractItemModel::dataChanged, this, pedir);
        connect(modelo, &QAbstractItemModel::headerDataChanged, this, pedir);
    }

    // Whether row `fila` lies beyond those a column's measure reads: the rows in
    // sight and the header's resizeContentsPrecision() after them (a hidden grid
    // measures every row).
    bool masAllaDeLoMedido(int fila) const {
        if (!m_grid || !m_header || !m_grid->isVisible() || m_header->resizeContentsPrecision() < 0)
            return false;
        const QModelIndex ultima = m_grid->indexAt(QPoint(1, m_grid->viewport()->height() - 1));
        return ultima.isValid() && fila > ultima.row() + m_header->resizeContentsPrecision();
    }

    QPointer<QAbstractItemView> m_grid;
    QPointer<QHeaderView> m_header;
    QPointer<QAbstractItemModel> m_modelo;
    QTimer m_pendiente;
    QHash<int, int> m_base;
    QSet<int> m_delUsuario;
    bool m_ocupado = false;
    int m_necesario = 0;
};

AjusteColumnas* ajusteDe(const QAbstractItemView* grid) {
    return static_cast<AjusteColumnas*>(
        grid->findChild<QObject*>(QString::fromLatin1(kAjuste), Qt::FindDirectChildrenOnly));
}

// Grids of Qt's own widgets (a calendar's days, a combo box's list) and header
// views are left as Qt made them.
bool esGridDeLaAplicacion(const QObject* o) {
    auto* grid = qobject_cast<const QAbstractItemView*>(o);
    if (!grid || qobject_cast<const QHeaderView*>(o) || !encabezado(grid))
        return false;
    if (grid->objectName().startsWith(QLatin1String("qt_")))
        return false;
    for (const QWidget* p = grid->parentWidget(); p; p = p->parentWidget())
        if (p->objectName().startsWith(QLatin1String("qt_calendar")))
            return false;
    return true;
}

// How much wider the window must be for its widest-asking grid to show all its
// columns.
int faltaParaGrids(const QWidget* ventana) {
    int falta = 0;
    for (QAbstractItemView* grid : ventana->findChildren<QAbstractItemView*>()) {
        if (!esGridDeLaAplicacion(grid) || grid->isHidden())
            continue;
        ajustarColumnas(grid);
        int ancho = ajusteDe(grid)->anchoNecesario() +
                    2 * grid->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) +
                    grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
        if (auto* t = qobject_cast<const QTableView*>(grid); t && !t->verticalHeader()->isHidden())
            ancho += t->verticalHeader()->sizeHint().width();
        falta = std::max(falta, ancho - grid->width());
    }
    return falta;
}

// Where `g` goes to lie inside `espacio`, moved as little as it can.
QPoint dentro(QRect g, const QRect& espacio) {
    g.moveLeft(std::max(espacio.left(), std::min(g.left(), espacio.right() + 1 - g.width())));
    g.moveTop(std::max(espacio.top(), std::min(g.top(), espacio.bottom() + 1 - g.height())));
    return g.topLeft();
}

void activar(QWidget* w) {
    if (QLayout* l = w->layout())
        l->activate();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w); sub && sub->widget() && sub->widget()->layout())
        sub->widget()->layout()->activate();
}

class Tamanos final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide) {
            // Placed by us at this showing: the next one is placed again, over
            // whichever window asks then.
            if (auto* d = qobject_cast<QDialog*>(watched); d && d->property(kColocada).toBool()) {
                d->setProperty(kColocada, false);
                d->setAttribute(Qt::WA_Moved, false);
            }
            return false;
        }
        if (event->type() == QEvent::Resize) {
            // A dialog whose contents grew once shown stays centred where it
            // was placed and on the screen.
            if (auto* d = qobject_cast<QDialog*>(watched);
                d && d->isVisible() && d->property(kColocada).toBool()) {
                auto* r = static_cast<QResizeEvent*>(event);
                if (r->oldSize().isValid() && r->oldSize() != r->size()) {
                    const QPoint centro =
                        d->frameGeometry().topLeft() +
                        QPoint(d->frameGeometry().width() - r->size().width() + r->oldSize().width(),
                               d->frameGeometry().height() - r->size().height() + r->oldSize().height()) /
                            2;
                    QRect g = d->frameGeometry();
                    g.moveCenter(centro);
                    if (QScreen* s = d->screen())
                        d->move(dentro(g, s->availableGeometry()));
                    d->setProperty(kColocada, true);
                }
            }
            return false;
        }
        if (event->type() != QEvent::Show)
            return false;
        if (esGridDeLaAplicacion(watched)) {
            ajustarColumnas(static_cast<QAbstractItemView*>(watched));
            return false;
        }
        if (auto* sub = qobject_cast<QMdiSubWindow*>(watched)) {
            if (sub->mdiArea() && !sub->property(kVentanaAjustada).toBool()) {
                sub->setProperty(kVentanaAjustada, true);
                ajustarVentana(sub, sub->mdiArea()->viewport()->rect());
                // The area places a new window after this; keep it inside.
                QTimer::singleShot(0, sub, [sub] {
                    if (!sub->mdiArea())
                        return;
                    sub->move(dentro(sub->geometry(), sub->mdiArea()->viewport()->rect()));
                });
            }
            return false;
        }
        if (auto* d = qobject_cast<QDialog*>(watched); d && d->isWindow() && !event->spontaneous()) {
            // A dialog the program placed itself stays where it was put.
            const bool colocar = !d->testAttribute(Qt::WA_Moved);
            QWidget* quien = quienPide(d);
            if (qobject_cast<QMessageBox*>(d)) {
                // A message box takes its final size from its text on this request.
                QEvent pedido(QEvent::LayoutRequest);
                QCoreApplication::sendEvent(d, &pedido);
            }
            // Wide enough for the window system to show its title whole (a
            // dialog of a fixed size sees to it itself).
            if (const int titulo = anchoTitulo(d);
                d->minimumWidth() < titulo && d->maximumWidth() >= titulo &&
                !(d->layout() && d->layout()->sizeConstraint() == QLayout::SetFixedSize))
                d->setMinimumWidth(titulo);
            // At every showing: a dialog shown many times may have new rows in
            // its grids; it only grows.
            {
                QScreen* s = quien ? quien->window()->screen() : d->screen();
                if (s)
                    ajustarVentana(d, s->availableGeometry());
            }
            if (colocar) {
                centrarSobre(d, quien);
                d->setProperty(kColocada, true);
            }
        }
        return false;
    }
};

// The scroll area a screen's contents move into. Its size hint is that of the
// contents (Qt's own stops at a few hundred pixels, which would open every
// screen small), keys go on to the screen as before, and the widget given the
// focus is scrolled into view.
class AreaDePantalla final : public QScrollArea {
public:
    explicit AreaDePantalla(QWidget* pantalla)
        : QScrollArea(pantalla) {
        setObjectName(QString::fromLatin1(kAreaPantalla));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* ahora) {
            if (ahora && widget() && widget()->isAncestorOf(ahora))
                ensureWidgetVisible(ahora, 8, 8);
        });
    }
    QSize sizeHint() const override {
        const int f = 2 * frameWidth();
        return widget() ? widget()->sizeHint().expandedTo(widget()->minimumSize()) + QSize(f, f)
                        : QScrollArea::sizeHint();
    }

protected:
    void keyPressEvent(QKeyEvent* event) override { event->ignore(); }
};

} // namespace

void desplazable(QWidget* pantalla) {
    if (!pantalla || !pantalla->layout() ||
        pantalla->findChild<QScrollArea*>(QString::fromLatin1(kAreaPantalla), Qt::FindDirectChildrenOnly))
        return;
    QLayout* propio = pantalla->layout();
    auto* contenido = new QWidget;
    contenido->setObjectName(QStringLiteral("vt_contenido_pantalla"));
    // The layout moves first, with the widgets it holds (a widget that left
    // the screen while the layout was still there would leave the layout too);
    // then the children placed by hand, at the same place. Child windows (a
    // dialog of the screen) stay the screen's.
    contenido->setLayout(propio);
    const auto hijos = pantalla->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* h : hijos) {
        if (h->isWindow() || h == contenido)
            continue;
        const QRect g = h->geometry();
        h->setParent(contenido);
        h->setGeometry(g);
    }
    // The contents' layout holds every control at its least size; a minimum
    // the screen set for itself would only stop it scrolling.
    pantalla->setMinimumSize(0, 0);
    auto* area = new AreaDePantalla(pantalla);
    area->setWidget(contenido);
    auto* l = new QVBoxLayout(pantalla);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(area);
}

void ajustarColumnas(QAbstractItemView* grid) {
    if (!grid || !encabezado(grid))
        return;
    if (AjusteColumnas* a = ajusteDe(grid)) {
        a->ajustar();
        return;
    }
    (new AjusteColumnas(grid))->ajustar();
}

void columnaPrincipal(QAbstractItemView* grid, int columna) {
    if (!grid)
        return;
    grid->setProperty(kPrincipal, columna);
    if (AjusteColumnas* a = ajusteDe(grid))
        a->ajustar();
}

QString muestraCodigoDeBarras() {
    return QStringLiteral("0000000000000");
}

QString muestraDescripcion() {
    return QStringLiteral("Balata delantera de cerámica para servicio pesado.");
}

QString muestraBanco() {
    return QStringLiteral("Banco Mercantil del Norte");
}

void anchoColumna(QAbstractItemView* grid, int columna, const QString& muestra) {
    if (!grid)
        return;
    // As a cell shows it: the text and the cell's margins.
    const int margen = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 4;
    QVariantMap minimos = grid->property(kMinimos).toMap();
    minimos.insert(QString::number(columna), grid->fontMetrics().horizontalAdvance(muestra) + margen);
    grid->setProperty(kMinimos, minimos);
    if (AjusteColumnas* a = ajusteDe(grid))
        a->ajustar();
}

void anchoCaja(QLineEdit* caja, const QString& muestra) {
    if (!caja)
        return;
    const QMargins m = caja->textMargins();
    // The box's frame, its text margins and the two pixels a line keeps each side.
    const int marco =
        caja->hasFrame() ? 2 * caja->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, caja) : 0;
    const int ancho = caja->fontMetrics().horizontalAdvance(muestra) + marco + m.left() + m.right() + 4 + 2;
    caja->setMinimumWidth(std::max(caja->minimumWidth(), ancho));
}

void ajustarVentana(QWidget* ventana, const QRect& espacio) {
    if (!ventana || espacio.isEmpty())
        return;
    const bool esVentana = ventana->isWindow();
    // The frame a top-level window gets from the window manager.
    const QMargins marco = esVentana
                               ? QMargins(ventana->geometry().left() - ventana->frameGeometry().left(),
                                          ventana->geometry().top() - ventana->frameGeometry().top(),
                                          ventana->frameGeometry().right() - ventana->geometry().right(),
                                          ventana->frameGeometry().bottom() - ventana->geometry().bottom())
                               : QMargins();
    const QSize maximo = espacio.size().shrunkBy(marco);
    auto acotar = [&](QSize s) {
        return s.boundedTo(maximo).expandedTo(ventana->minimumSize().boundedTo(maximo));
    };

    // A minimum larger than the space would push the bottom of the window out of reach.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(ventana); sub && sub->widget()) {
        const QMargins m = sub->contentsMargins(); // its frame and title bar
        const QSize cabe = maximo.shrunkBy(m);
        if (!sub->widget()->minimumSize().boundedTo(cabe).isEmpty())
            sub->widget()->setMinimumSize(sub->widget()->minimumSize().boundedTo(cabe));
    }
    ventana->setMinimumSize(ventana->minimumSize().boundedTo(maximo));

    activar(ventana);
    QSize tamano = acotar(ventana->size().expandedTo(ventana->sizeHint()));
    ventana->resize(tamano);
    activar(ventana);
    if (const int falta = faltaParaGrids(ventana); falta > 0) {
        tamano = acotar(QSize(tamano.width() + falta, tamano.height()));
        ventana->resize(tamano);
        activar(ventana);
    }

    // Inside the space, keeping the centre where it was when it can.
    QRect g(ventana->pos(), tamano.grownBy(marco));
    if (esVentana)
        g.moveCenter(ventana->frameGeometry().center());
    ventana->move(dentro(g, espacio));
}

void instalarTamanos(QApplication* app) {
    static QPointer<Tamanos> instalado;
    if (!app || instalado)
        return;
    instalado = new Tamanos(app);
    app->installEventFilter(instalado);
}

} // namespace vt::ui
