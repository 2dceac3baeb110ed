/*
 * Renders a text as a QR code with libqrencode and paints its modules into a one-bit image, which
 * guardarQrBmp can then save as BMP. The string is encoded as UTF-8 in 8-bit mode with automatic
 * version selection. Each dark module becomes a 3×3 block inside a 4-module white margin. For
 * example, a symbol 21 modules wide gives 29 modules, or 87 pixels, per side.
 */
#include "invoicing/codigo_qr.h"

#include <qrencode.h>

#include <memory>

namespace vt::invoicing {
namespace {

constexpr int PixelesPorModulo = 3;
constexpr int MargenModulos = 4;

// Lets unique_ptr release the encoder's result on every return path.
struct QrFree {
    void operator()(QRcode* q) const { QRcode_free(q); }
};

} // namespace

QImage imagenQr(const QString& texto) {
    const QByteArray utf8 = texto.toUtf8();
    std::unique_ptr<QRcode, QrFree> qr(QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1));
    if (!qr)
        return {};
    const int modulos = qr->width + 2 * MargenModulos;
    const int lado = modulos * PixelesPorModulo;
    QImage img(lado, lado, QImage::Format_Mono);
    // Colour index 0 is white and 1 is black, so fill(0) whitens the whole picture, margin
    // included.
    img.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    img.fill(0);
    for (int y = 0; y < qr->width; ++y) {
        for (int x = 0; x < qr->width; ++x) {
            // libqrencode marks a dark module in the low bit of each byte; the other bits are
            // ignored.
            if ((qr->data[y * qr->width + x] & 1) == 0)
                continue;
            const int px = (x + MargenModulos) * PixelesPorModulo;
            const int py = (y + MargenModulos) * PixelesPorModulo;
            for (int dy = 0; dy < PixelesPorModulo; ++dy) {
                for (int dx = 0; dx < PixelesPorModulo; ++dx)
                    img.setPixel(px + dx, py + dy, 1);
            }
        }
    }
    return img;
}

bool guardarQrBmp(const QString& texto, const QString& rutaArchivo) {
    const QImage img = imagenQr(texto);
    // A text that cannot be encoded returns false without creating the file.
    return !img.isNull() && img.save(rutaArchivo, "BMP");
}

} // namespace vt::invoicing
