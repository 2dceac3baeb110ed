/*
 * Builds a frameless, fixed-size login dialog with a logo button, user and password boxes and two
 * buttons, and paints its own rounded gradient background. Enter in the user box moves to the
 * password box. Enter there, "Entrar" and the logo all run BitBtn1Click, which checks the pair
 * through core::login::entrar on FrmMain's main connection. On success the user's id and name go
 * into FrmMain and the dialog is accepted; "Salir" and the close cross reject it. A business error
 * is shown, and the focus goes back to the box it concerns.
 */
#include "core/forms/frm_login.h"

#include "core/forms/frm_main.h"
#include "core/login.h"
#include "platform/errors.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/pictures.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

QPointer<TFrmLogin> FrmLogin;

TFrmLogin::TFrmLogin(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("FrmLogin"));
    setWindowTitle(QStringLiteral("Vorlim Tamberio 2"));
    // Needed for the rounded corners: paintEvent fills only a rounded rectangle, and the pixels
    // outside it stay see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(460, 300);

    auto* cerrar = new QToolButton(this);
    cerrar->setObjectName(QStringLiteral("ImgCerrar"));
    cerrar->setText(QStringLiteral("✕"));
    cerrar->setAutoRaise(true);
    cerrar->setStyleSheet(QStringLiteral("QToolButton { color: white; font-weight: bold; border: none; }"));
    // Placed by hand, outside the layouts, at the top right: with the fixed width of 460 it sits
    // at x 426 and is 22 pixels wide.
    cerrar->setGeometry(width() - 34, 10, 22, 22);
    cerrar->setFocusPolicy(Qt::NoFocus);

    auto* entrarImg = new QToolButton(this);
    entrarImg->setObjectName(QStringLiteral("ImgEntrar"));
    entrarImg->setIcon(QIcon(vt::ui::logoMark(96)));
    entrarImg->setIconSize(QSize(96, 96));
    entrarImg->setAutoRaise(true);
    entrarImg->setStyleSheet(QStringLiteral("QToolButton { border: none; }"));
    entrarImg->setFocusPolicy(Qt::NoFocus);

    auto* titulo = new QLabel(QStringLiteral("Vorlim Tamberio 2"), this);
    titulo->setStyleSheet(QStringLiteral("color: white; font-size: 22px; font-weight: bold;"));
    auto* version = new QLabel(QStringLiteral("V.  2.14.2"), this);
    version->setObjectName(QStringLiteral("LblVersion"));
    version->setStyleSheet(QStringLiteral("color: #dfe6ee;"));

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    Edit2->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // '*'
    BitBtn1 = new QPushButton(QStringLiteral("Entrar"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("Salir"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Enter moves between the boxes; no button takes it as a default.
    for (QPushButton* b : {BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* lblUsuario = new QLabel(QStringLiteral("Usuario"), this);
    auto* lblPassword = new QLabel(QStringLiteral("Password"), this);
    for (QLabel* l : {lblUsuario, lblPassword})
        l->setStyleSheet(QStringLiteral("color: white;"));

    auto* form = new QGridLayout;
    form->addWidget(lblUsuario, 0, 0);
    form->addWidget(Edit1, 0, 1);
    form->addWidget(lblPassword, 1, 0);
    form->addWidget(Edit2, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    form->addLayout(buttons, 2, 0, 1, 2);

    auto* right = new QVBoxLayout;
    right->addWidget(titulo);
    right->addWidget(version);
    right->addSpacing(18);
    right->addLayout(form);
    right->addStretch(1);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 40, 28, 24);
    row->addWidget(entrarImg, 0, Qt::AlignTop);
    row->addSpacing(12);
    row->addLayout(right, 1);

    // Edit2 is the context object, so this link goes away with the password box.
    connect(Edit1, &QLineEdit::returnPressed, Edit2, [this] { Edit2->setFocus(); });
    connect(Edit2, &QLineEdit::returnPressed, this, &TFrmLogin::BitBtn1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmLogin::BitBtn1Click);
    connect(entrarImg, &QToolButton::clicked, this, &TFrmLogin::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrmLogin::BitBtn2Click);
    connect(cerrar, &QToolButton::clicked, this, &TFrmLogin::BitBtn2Click);
}

void TFrmLogin::BitBtn1Click() {
    // Without a main window there is no connection to check against, so the click does nothing.
    if (!FrmMain)
        return;
    try {
        const core::UsuarioSesion u = core::login::entrar(FrmMain->Cnn, Edit1->text(), Edit2->text());
        // The id is narrowed to int to fit FrmMain::usuario.
        FrmMain->usuario = int(u.id);
        FrmMain->UsuarioNombre = u.nombre;
        accept();
    } catch (const vt::BusinessError& e) {
        vt::ui::dialogs().warning(this, e.message());
        // The box is picked by comparing message texts. When the message equals
        // core::login::msgUsuarioIncorrecto(), the user box is focused and selected; any other
        // business message goes to the password box.
        QLineEdit* box = e.message() == core::login::msgUsuarioIncorrecto() ? Edit1 : Edit2;
        box->setFocus();
        box->selectAll();
    } catch (const vt::DbError& e) {
        // A database failure is only shown; the focus and the typed text stay as they are.
        vt::ui::dialogs().error(this, e);
    }
}

void TFrmLogin::BitBtn2Click() {
    reject();
}

void TFrmLogin::showEvent(QShowEvent* event) {
    // Centres the dialog on the primary screen's free area. For a 1920x1040 area at the origin,
    // that centre is (959, 519); minus the dialog's (229, 149), it moves to (730, 370).
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    // Each showing starts in the user box.
    Edit1->setFocus();
    QDialog::showEvent(event);
}

void TFrmLogin::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0x3a, 0x4d, 0x63));
    g.setColorAt(1, QColor(0x1c, 0x27, 0x34));
    p.setPen(QPen(QColor(0x9a, 0xa6, 0xb2), 1));
    p.setBrush(g);
    // Inset by one pixel so the one-pixel border is not clipped at the edges; the corners have a
    // radius of 14.
    p.drawRoundedRect(rect().adjusted(1, 1, -1, -1), 14, 14);
    p.setPen(QPen(QColor(0xc6, 0x28, 0x28), 3));
    // A red rule three pixels thick, 14 pixels above the bottom and 24 in from each side.
    p.drawLine(QPointF(24, height() - 14), QPointF(width() - 24, height() - 14));
}
