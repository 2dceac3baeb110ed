#pragma once

#include <QImage>
#include <QString>

namespace vt::invoicing {

// The QR code of a text as the printed documents carry it: error correction
// level L, 3 pixels a module and a margin of 4 modules, black on white.
// A null image when the text cannot be encoded.
QImage imagenQr(const QString& texto);

// The same picture written as a BMP file; false when it cannot be made or written.
bool guardarQrBmp(const QString& texto, const QString& rutaArchivo);

} // namespace vt::invoicing
