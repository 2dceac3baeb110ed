/*
 * Builds a ribbon widget from a RibbonSpec: a caption, a round application button with its menu, a
 * tab bar whose index drives a stack of pages, and a help button. Each command becomes a QAction
 * tagged with its module id and command text. Page commands also get a tool button laid out in a
 * group's three-row grid. A command with children becomes a menu whose menuAction is recorded as
 * the container of its child actions. applyModules enables guarded actions, and buttons follow
 * their action's enabled state. On each focus change inside this window, the key letters of the
 * focused MDI screen are collected, and ribbon buttons and the application-menu shortcut that use
 * the same Alt+letter give it up.
 */
#include "platform/ui/ribbon.h"

#include "platform/ui/pictures.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vt::ui {
namespace {

// Property names under which each action keeps its module id and its command text; moduleOf and
// commandOf read them back, and a missing module reads as 0.
constexpr char kModule[] = "module";
constexpr char kCommand[] = "command";

// Removes mnemonic markers: each "&&" is parked as \x01, lone '&' are dropped, then the parked
// pairs return as one '&', so "Cobros && &Pagos" gives "Cobros & Pagos".
QString stripped(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

// A large button's caption on two lines when it is long.
QString twoLines(const QString& caption) {
    // Length is counted without '&', so "&Ventas" counts 6; captions of up to 12 such characters
    // stay on one line.
    if (stripped(caption).size() <= 12)
        return caption;
    // Picks the space nearest the middle of the raw caption, and the earlier one on a tie, for
    // example "Cuentas por cobrar" (18 characters, mid 9, spaces at 7 and 11) becomes
    // "Cuentas\npor cobrar".
    const int mid = int(caption.size()) / 2;
    int best = -1;
    for (int i = 0; i < caption.size(); ++i)
        if (caption.at(i) == u' ' && (best < 0 || std::abs(i - mid) < std::abs(best - mid)))
            best = i;
    if (best < 0)
        return caption;
    QString s = caption;
    s[best] = u'\n';
    return s;
}

// Selectors use the object names set below; "vt--ui--Ribbon" is Qt's style-sheet spelling of the
// namespaced class vt::ui::Ribbon.
const QString kStyle = QStringLiteral(R"(
vt--ui--Ribbon { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f3f5f8, stop:1 #d9dee5); }
QLabel#ribbonCaption { color: #3b4654; font-weight: bold; padding: 2px; }
QFrame#ribbonGroup { border-right: 1px solid #b7c0cb; }
QLabel#ribbonGroupCaption { color: #4a5563; }
QToolButton { border: 1px solid transparent; border-radius: 3px; padding: 2px; color: #1e2630; }
QToolButton:hover { border: 1px solid #c7a64a; background: #fff3c9; }
QToolButton:pressed { background: #ffd97a; }
QToolButton:disabled { color: #9aa3ad; }
QToolButton::menu-indicator { subcontrol-position: bottom center; }
QToolButton#ribbonApplicationButton { border: 1px solid #8d99a6; border-radius: 13px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #c3cad3); }
QTabBar::tab { padding: 4px 14px; border: 1px solid transparent; color: #1e2630; }
QTabBar::tab:selected { background: #f3f5f8; border: 1px solid #b7c0cb; border-bottom: none; }
)");

} // namespace

Ribbon::Ribbon(const RibbonSpec& spec, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("Ribbon"));
    // A plain QWidget subclass paints a style-sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(kStyle);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 0, 4, 2);
    outer->setSpacing(0);

    auto* caption = new QLabel(spec.caption, this);
    caption->setObjectName(QStringLiteral("ribbonCaption"));
    caption->setAlignment(Qt::AlignCenter);
    outer->addWidget(caption);

    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    m_appButton = new QToolButton(this);
    m_appButton->setObjectName(QStringLiteral("ribbonApplicationButton"));
    m_appButton->setIcon(QIcon(logoMark(48)));
    m_appButton->setIconSize(QSize(22, 22));
    m_appButton->setFixedSize(28, 28);
    m_appButton->setPopupMode(QToolButton::InstantPopup);
    m_appButton->setToolTip(spec.applicationMenuKeyTip);
    // With no key tip, m_appKey stays null and applicationMenuKey() returns an empty sequence.
    if (!spec.applicationMenuKeyTip.isEmpty()) {
        // Alt and the key tip open the application menu, as a key letter does.
        m_appKey =
            new QShortcut(QKeySequence::mnemonic(QStringLiteral("&") + spec.applicationMenuKeyTip), this);
        m_appKey->setContext(Qt::WindowShortcut);
        // The lambda only runs on activation, after m_appMenu has been created a few lines below;
        // it opens the menu just under the button, as a click would.
        connect(m_appKey, &QShortcut::activated, m_appButton,
                [this] { m_appMenu->popup(m_appButton->mapToGlobal(QPoint(0, m_appButton->height()))); });
    }
    m_appMenu = new QMenu(this);
    m_appMenu->setObjectName(QStringLiteral("ribbonApplicationMenu"));
    m_appButton->setMenu(m_appMenu);
    top->addWidget(m_appButton);

    m_tabs = new QTabBar(this);
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    top->addWidget(m_tabs);
    // The stretch pushes the help button to the right end of the row.
    top->addStretch(1);
    m_help = new QToolButton(this);
    m_help->setObjectName(QStringLiteral("ribbonHelpButton"));
    m_help->setIcon(drawnIcon(QStringLiteral("ayuda"), QColor(0x2f, 0x6d, 0xb5)));
    m_help->setIconSize(QSize(18, 18));
    m_help->setAutoRaise(true);
    connect(m_help, &QToolButton::clicked, this, &Ribbon::helpRequested);
    top->addWidget(m_help);
    outer->addLayout(top);

    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages);
    // Tabs and stacked pages are appended in the same loop, so tab index i always shows stack page
    // i, which the currentChanged connection relies on.
    for (const RibbonPage& page : spec.pages) {
        m_tabs->addTab(page.caption);
        auto* w = new QWidget(m_pages);
        auto* row = new QHBoxLayout(w);
        row->setContentsMargins(2, 4, 2, 0);
        row->setSpacing(2);
        for (const RibbonGroup& g : page.groups)
            row->addWidget(makeGroup(g, page.color));
        row->addStretch(1);
        m_pages->addWidget(w);
    }
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    setCurrentPage(spec.currentPage);

    const QColor menuColor(0x5b, 0x6b, 0x7d);
    // Application-menu commands get no buttons, so buttonOf() returns null for them.
    for (const RibbonCommand& c : spec.applicationMenu) {
        if (c.children.isEmpty()) {
            m_appMenu->addAction(makeAction(c, nullptr, menuColor));
            continue;
        }
        // A command with children becomes a submenu; its menuAction stands for the group, and
        // while it is disabled its children count as unreachable in isReachable().
        QMenu* sub = m_appMenu->addMenu(c.caption);
        QAction* group = sub->menuAction();
        group->setObjectName(c.name);
        group->setProperty(kModule, c.module);
        group->setIcon(drawnIcon(c.icon, menuColor));
        group->setEnabled(c.module == 0);
        m_actions.append(group);
        for (const RibbonCommand& child : c.children)
            sub->addAction(makeAction(child, group, menuColor));
    }
    // The application reports focus changes for every window; followFocus ignores those outside
    // this one.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { followFocus(now); });
}

// Every command ends up here or as a menu action, and all are listed in m_actions in the order of
// the data.
QAction* Ribbon::makeAction(const RibbonCommand& c, QAction* container, const QColor& color) {
    auto* a = new QAction(drawnIcon(c.icon, color), c.caption, this);
    a->setObjectName(c.name);
    a->setProperty(kModule, c.module);
    // An empty command falls back to the caption without '&', for example "&Ventas" runs "Ventas".
    a->setProperty(kCommand, c.command.isEmpty() ? stripped(c.caption) : c.command);
    a->setEnabled(c.module == 0); // guarded commands wait for the first applyModules()
    if (!c.shortcut.isEmpty()) {
        a->setShortcut(c.shortcut);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    m_actions.append(a);
    // Only child actions get a container; top-level actions map to null in container().
    if (container)
        m_container.insert(a, container);
    // An action whose command has children emits no commandTriggered.
    if (c.children.isEmpty())
        connect(a, &QAction::triggered, this, [this, a] { Q_EMIT commandTriggered(commandOf(a), a); });
    return a;
}

// The unchanged text stored in m_texts is what setLettersTaken restores a key letter from.
QToolButton* Ribbon::makeButton(QAction* a, const RibbonCommand& c, QMenu* menu) {
    auto* b = new QToolButton;
    b->setObjectName(c.name);
    const bool large = c.size == RibbonCommand::Size::Large;
    // The button's own text keeps the '&', so the key letter works as a mnemonic.
    b->setText(large ? twoLines(c.caption) : c.caption);
    m_texts.insert(b, b->text());
    b->setIcon(a->icon());
    b->setIconSize(large ? QSize(32, 32) : QSize(16, 16));
    b->setToolButtonStyle(large ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    b->setEnabled(a->isEnabled());
    if (large)
        b->setMinimumWidth(56);
    // Large buttons grow in height to fill their three-row span; small ones grow in width to fill
    // their column.
    b->setSizePolicy(large ? QSizePolicy::Preferred : QSizePolicy::Expanding,
                     large ? QSizePolicy::Expanding : QSizePolicy::Preferred);
    if (menu) {
        b->setMenu(menu);
        b->setPopupMode(QToolButton::InstantPopup);
        // The drop-down takes the pointer while it is open, so the button is never
        // told the pointer left it: once the drop-down closes the button drops its
        // highlight (a pointer still over it lights it again as soon as it moves).
        connect(menu, &QMenu::aboutToHide, b, [b] {
            // Queued so it runs after the menu has finished hiding; a button no longer marked
            // under the mouse needs nothing.
            QMetaObject::invokeMethod(
                b,
                [b] {
                    if (!b->testAttribute(Qt::WA_UnderMouse))
                        return;
                    b->setAttribute(Qt::WA_UnderMouse, false);
                    QEvent leave(QEvent::Leave);
                    QCoreApplication::sendEvent(b, &leave);
                    b->update();
                },
                Qt::QueuedConnection);
        });
    } else {
        // Without a menu a click triggers the action, which emits commandTriggered; with a menu a
        // click only opens the drop-down.
        connect(b, &QToolButton::clicked, a, &QAction::trigger);
    }
    connect(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
    // For a drop-down the key is the menu's menuAction, so buttonOf() finds the button from either
    // kind of action.
    m_buttons.insert(a, b);
    return b;
}

// Large buttons take a new column spanning all three rows; small ones fill rows 0 to 2 of a column
// before a new one starts, so Large, Small x4, Large gives columns 0, 1 (three smalls), 2 (one
// small) and 3.
QWidget* Ribbon::makeGroup(const RibbonGroup& g, const QColor& color) {
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("ribbonGroup"));
    auto* v = new QVBoxLayout(frame);
    v->setContentsMargins(4, 0, 6, 0);
    v->setSpacing(1);
    auto* grid = new QGridLayout;
    grid->setSpacing(1);
    int column = -1;
    int smallRow = 3; // small buttons stack three to a column
    for (const RibbonCommand& c : g.commands) {
        QMenu* menu = nullptr;
        QAction* a = nullptr;
        if (!c.children.isEmpty()) {
            // The menu belongs to the group frame, and its menuAction is the container its child
            // actions report.
            menu = new QMenu(frame);
            a = menu->menuAction();
            a->setText(c.caption);
            a->setIcon(drawnIcon(c.icon, color));
            a->setObjectName(c.name);
            a->setProperty(kModule, c.module);
            a->setEnabled(c.module == 0);
            m_actions.append(a);
            for (const RibbonCommand& child : c.children)
                menu->addAction(makeAction(child, a, color));
        } else {
            a = makeAction(c, nullptr, color);
        }
        QToolButton* b = makeButton(a, c, menu);
        if (c.size == RibbonCommand::Size::Large) {
            grid->addWidget(b, 0, ++column, 3, 1);
            // Resetting to 3 makes the next small button start a fresh column rather than sharing
            // one beside a large button.
            smallRow = 3;
        } else {
            if (smallRow >= 3) {
                ++column;
                smallRow = 0;
            }
            grid->addWidget(b, smallRow++, column);
        }
    }
    // Equal stretch lets stacked small buttons share the group's height evenly.
    for (int r = 0; r < 3; ++r)
        grid->setRowStretch(r, 1);
    v->addLayout(grid, 1);
    auto* caption = new QLabel(g.caption);
    caption->setObjectName(QStringLiteral("ribbonGroupCaption"));
    caption->setAlignment(Qt::AlignCenter);
    v->addWidget(caption);
    return frame;
}

int Ribbon::moduleOf(const QAction* action) {
    return action->property(kModule).toInt();
}

QString Ribbon::commandOf(const QAction* action) {
    const QString c = action->property(kCommand).toString();
    return c.isEmpty() ? captionOf(action) : c;
}

QString Ribbon::captionOf(const QAction* action) {
    return stripped(action->text());
}

QAction* Ribbon::action(const QString& name) const {
    // Linear search; when names repeat, the first action in data order wins.
    for (QAction* a : m_actions)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

QAction* Ribbon::container(const QAction* action) const {
    return m_container.value(action);
}

bool Ribbon::isReachable(const QAction* action) const {
    // Climbs from the action through its containers until one has none; any disabled link makes it
    // unreachable.
    for (const QAction* a = action; a; a = container(a))
        if (!a->isEnabled())
            return false;
    return true;
}

void Ribbon::applyModules(const std::function<bool(int)>& granted) {
    // Unguarded actions are skipped and never passed to granted; buttons follow through their
    // action's changed signal.
    for (QAction* a : m_actions)
        if (const int m = moduleOf(a); m != 0)
            a->setEnabled(granted(m));
}

QToolButton* Ribbon::buttonOf(const QAction* action) const {
    return m_buttons.value(action);
}

int Ribbon::currentPage() const {
    return m_tabs->currentIndex();
}

// The stack is also set directly, so it matches even when the tab index is unchanged and no
// currentChanged is emitted.
void Ribbon::setCurrentPage(int index) {
    m_tabs->setCurrentIndex(index);
    m_pages->setCurrentIndex(index);
}

QString Ribbon::pageCaption(int index) const {
    return m_tabs->tabText(index);
}

QKeySequence Ribbon::applicationMenuKey() const {
    return m_appKey ? m_appKey->key() : QKeySequence();
}

// Labels count only with a buddy, since only then does their mnemonic act; empty mnemonics are
// skipped.
QSet<QKeySequence> Ribbon::keyLettersOf(const QWidget* screen) {
    QSet<QKeySequence> letters;
    const auto add = [&letters](const QString& text) {
        if (const QKeySequence k = QKeySequence::mnemonic(text); !k.isEmpty())
            letters.insert(k);
    };
    for (const QWidget* w : screen->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(screen))
            continue;
        if (auto* b = qobject_cast<const QAbstractButton*>(w))
            add(b->text());
        else if (auto* l = qobject_cast<const QLabel*>(w); l && l->buddy())
            add(l->text());
        else if (auto* g = qobject_cast<const QGroupBox*>(w))
            add(g->title());
        else if (auto* t = qobject_cast<const QTabBar*>(w))
            for (int i = 0; i < t->count(); ++i)
                add(t->tabText(i));
    }
    return letters;
}

void Ribbon::followFocus(QWidget* now) {
    // A null focus also returns here, so the letters taken last stay taken.
    if (!now || now->window() != window())
        return; // a dialog or another window: its letters do not meet ours
    QWidget* screen = nullptr;
    // The screen is the content widget of the nearest MDI subwindow around the focus; focus
    // anywhere else gives an empty set and every ribbon letter comes back.
    for (QWidget* w = now; w && w != window(); w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
            screen = sub->widget() ? sub->widget() : sub;
            break;
        }
    setLettersTaken(screen ? keyLettersOf(screen) : QSet<QKeySequence>());
}

// Each pass starts from the stored texts, so a letter given up earlier returns once no screen
// takes it; "&&" stays doubled because the button still reads it as one '&'.
void Ribbon::setLettersTaken(const QSet<QKeySequence>& taken) {
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        QString text = it.value();
        if (taken.contains(QKeySequence::mnemonic(text))) {
            // The same caption without its key letter ("&&" stays a plain '&').
            text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
            text.remove(u'&');
            text.replace(u'\x01', QStringLiteral("&&"));
        }
        // Buttons whose text already matches are left alone.
        if (it.key()->text() != text)
            it.key()->setText(text);
    }
    if (m_appKey)
        m_appKey->setEnabled(!taken.contains(m_appKey->key()));
}

} // namespace vt::ui
