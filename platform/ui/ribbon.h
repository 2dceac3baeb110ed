#pragma once

#include <QColor>
#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>

class QAction;
class QMenu;
class QShortcut;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace vt::ui {

// A ribbon described as data: pages of groups of commands. Every command is a
// QAction carrying its module id (property "module", 0 when no module guards it);
// a command with children is a drop-down (on a page) or a group (in the
// application menu) and opens nothing itself.
struct RibbonCommand {
    enum class Size { Large, Small };
    QString name;    // the action's object name ("AcVentas")
    QString caption; // as shown, '&' before the key letter ("&Ventas")
    int module = 0;
    Size size = Size::Large;
    QString icon;    // a picture kind of drawnIcon()
    QString command; // what it runs; empty: the caption without '&'
    QKeySequence shortcut;
    QList<RibbonCommand> children;
};

struct RibbonGroup {
    QString caption; // may be empty
    QList<RibbonCommand> commands;
};

struct RibbonPage {
    QString caption;
    QColor color; // the tint of its pictures
    QList<RibbonGroup> groups;
};

struct RibbonSpec {
    QString caption;
    QList<RibbonPage> pages;
    int currentPage = 0;
    QString applicationMenuKeyTip;
    QList<RibbonCommand> applicationMenu; // groups with children, or single commands
};

class Ribbon : public QWidget {
    Q_OBJECT
public:
    explicit Ribbon(const RibbonSpec& spec, QWidget* parent = nullptr);

    static int moduleOf(const QAction* action);
    // What a command runs: its command name, or its caption without '&'.
    static QString commandOf(const QAction* action);
    static QString captionOf(const QAction* action); // without '&'

    // Every action of the ribbon and its application menu, in the order of the data.
    const QList<QAction*>& commandActions() const { return m_actions; }
    QAction* action(const QString& name) const;
    // The drop-down or menu group holding an action; null at the top level.
    QAction* container(const QAction* action) const;
    // Enabled, and its drop-down or menu group enabled.
    bool isReachable(const QAction* action) const;
    // Enables each guarded command whose module `granted` says yes to; unguarded
    // commands stay enabled.
    void applyModules(const std::function<bool(int)>& granted);

    // The button of a page command or drop-down (null for application-menu commands).
    QToolButton* buttonOf(const QAction* action) const;
    QToolButton* helpButton() const { return m_help; }
    QToolButton* applicationButton() const { return m_appButton; }
    QMenu* applicationMenu() const { return m_appMenu; }
    int currentPage() const;
    void setCurrentPage(int index);
    QString pageCaption(int index) const;
    // The Alt+letter that opens the application menu (its key tip); empty when none.
    QKeySequence applicationMenuKey() const;

    // Key letters (Alt+letter) the active screen's own buttons, labels, group
    // boxes and tabs offer.
    static QSet<QKeySequence> keyLettersOf(const QWidget* screen);

Q_SIGNALS:
    // A command without children was triggered.
    void commandTriggered(const QString& command, QAction* action);
    void helpRequested();

private:
    QAction* makeAction(const RibbonCommand& c, QAction* container, const QColor& color);
    QWidget* makeGroup(const RibbonGroup& g, const QColor& color);
    QToolButton* makeButton(QAction* a, const RibbonCommand& c, QMenu* menu);

    // While a child window of this window has the focus, its own key letters win:
    // a ribbon button with the same letter loses it until the focus leaves.
    void followFocus(QWidget* now);
    void setLettersTaken(const QSet<QKeySequence>& taken);

    QList<QAction*> m_actions;
    QHash<QToolButton*, QString> m_texts; // each button's text with its key letter
    QShortcut* m_appKey = nullptr;
    QHash<const QAction*, QAction*> m_container;
    QHash<const QAction*, QToolButton*> m_buttons;
    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_pages = nullptr;
    QToolButton* m_help = nullptr;
    QToolButton* m_appButton = nullptr;
    QMenu* m_appMenu = nullptr;
};

} // namespace vt::ui
