/*
 * Turns a value into the vector geometry of a linear barcode (via zint) or a QR code (via
 * libqrencode), as a shared SymbolShape of rectangles in the symbol's own units. An empty value or
 * a failed encoding yields nullptr, so callers have nothing to draw. Every library object created
 * here is freed before returning, and the shape is handed out as const.
 */
#include "platform/report/symbols.h"

#include "platform/logging.h"

#include <qrencode.h>
#include <zint.h>

using namespace Qt::StringLiterals;

namespace vt::report {

namespace {

// Matched without regard to case; any name not listed, including an empty one, falls back to Code
// 128.
int zintSymbology(const QString& name) {
    const QString n = name.toLower();
    if (n == u"code39")
        return BARCODE_CODE39;
    if (n == u"ean13")
        return BARCODE_EANX;
    if (n == u"upca")
        return BARCODE_UPCA;
    return BARCODE_CODE128;
}

} // namespace

std::shared_ptr<const SymbolShape> encodeBarcode(const QString& symbology, const QString& value) {
    if (value.isEmpty())
        return nullptr;
    // Creation can fail, in which case nothing is encoded.
    zint_symbol* sym = ZBarcode_Create();
    if (!sym)
        return nullptr;
    sym->symbology = zintSymbology(symbology);
    // Human-readable text is turned off, so the shape holds only bars.
    sym->show_hrt = 0;
    // Quiet zones are added by zint, so the vector's width already includes them.
    sym->output_options |= BARCODE_QUIET_ZONES;
    sym->input_mode = UNICODE_MODE;
    // Encoded as UTF-8 because the symbol is set to UNICODE_MODE.
    const QByteArray data = value.toUtf8();
    std::shared_ptr<SymbolShape> shape;
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        sym, reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()), 0);
    // zint return codes below ZINT_ERROR are warnings, so the vector is still used; only a real
    // error, or no vector at all, leaves the shape empty.
    if (rc < ZINT_ERROR && sym->vector) {
        shape = std::make_shared<SymbolShape>();
        shape->size = QSizeF(sym->vector->width, sym->vector->height);
        for (const zint_vector_rect* r = sym->vector->rectangles; r; r = r->next)
            shape->rects.append(QRectF(r->x, r->y, r->width, r->height));
    } else {
        qCDebug(lcReport) << "barcode not encoded:" << symbology << value << sym->errtxt;
    }
    // Deleting the symbol also frees its vector, so the rectangles must be copied out before this
    // call.
    ZBarcode_Delete(sym);
    return shape;
}

std::shared_ptr<const SymbolShape> encodeQrCode(const QString& value, const QString& level, int margin) {
    if (value.isEmpty())
        return nullptr;
    // Matched without regard to case; anything other than M, Q or H, including empty, gives level
    // L.
    const QString l = level.toUpper();
    const QRecLevel ec = l == u"M"   ? QR_ECLEVEL_M
                         : l == u"Q" ? QR_ECLEVEL_Q
                         : l == u"H" ? QR_ECLEVEL_H
                                     : QR_ECLEVEL_L;
    const QByteArray data = value.toUtf8();
    // Version 0 lets libqrencode choose the smallest version that fits; it returns null when the
    // data does not fit even the largest.
    QRcode* qr =
        QRcode_encodeData(int(data.size()), reinterpret_cast<const unsigned char*>(data.constData()), 0, ec);
    if (!qr) {
        qCDebug(lcReport) << "QR code not encoded:" << value;
        return nullptr;
    }
    // A negative margin is treated as no quiet zone.
    margin = qMax(0, margin);
    auto shape = std::make_shared<SymbolShape>();
    const int w = qr->width;
    // The square side is the module count plus a margin on both sides, e.g. width 21 with margin 4
    // gives 29 by 29 units.
    shape->size = QSizeF(w + 2 * margin, w + 2 * margin);
    shape->square = true;
    // Each row is scanned left to right and dark modules (bit 0 of each byte) are merged into
    // horizontal runs, giving fewer rectangles than one per module.
    for (int y = 0; y < w; ++y) {
        int runStart = -1;
        // The loop runs one column past the edge, where dark is always false, so a run that
        // touches the right edge is still closed. With w = 5 and dark modules at x = 1, 2 and 4,
        // the rectangles start at 1 (width 2) and at 4 (width 1); the second is closed at x = 5.
        for (int x = 0; x <= w; ++x) {
            const bool dark = x < w && (qr->data[y * w + x] & 1);
            if (dark && runStart < 0)
                runStart = x;
            if (!dark && runStart >= 0) { // one rectangle per run of dark modules
                shape->rects.append(QRectF(margin + runStart, margin + y, x - runStart, 1));
                runStart = -1;
            }
        }
    }
    QRcode_free(qr);
    return shape;
}

} // namespace vt::report
