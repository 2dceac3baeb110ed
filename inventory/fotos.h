#pragma once

#include <QList>
#include <QPoint>
#include <QSize>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace inventory {

// Photos of a product, in the installation's Imagenes folder: "<id>.jpg" is the
// main one, "<id>_1.jpg" to "<id>_4.jpg" the further ones.
constexpr int kFotosPorProducto = 5;

// The file of photo `n` (0 the main one, 1 to 4 the further ones) of a product;
// empty when the key could name a file outside the Imagenes folder (a path
// separator, a NUL or an empty key).
QString rutaFoto(const QString& id, int n = 0);

// The five photo files of a product, each empty when it does not exist.
QStringList fotosProducto(const QString& id);

// One row of the information window's data sheet.
struct DatoProducto {
    QString campo;
    QString valor;
};

// The data sheet of a product: 20 rows in a fixed order; empty when the product
// does not exist.
QList<DatoProducto> datosProducto(const QSqlDatabase& db, const QString& id);

// The gallery: five panels per line, of 150 x 180 unless their buttons need more;
// more than 500 rows are refused.
constexpr int kMaxFotografias = 500;
QString mensajeDemasiadasFotografias();
QPoint posicionPanel(int indice, QSize panel = QSize(150, 180));

// "+" and "-" of the information window's big picture: size doubled or halved,
// halves rounded toward zero.
QSize zoomFoto(QSize tamano, bool ampliar);

} // namespace inventory
