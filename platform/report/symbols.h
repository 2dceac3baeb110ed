#pragma once

#include "platform/report/prepared.h"

#include <memory>

namespace vt::report {

// The bars of a linear barcode (code128, code39, ean13, upca) with its quiet
// zones; nullptr when the value cannot be encoded in that symbology.
std::shared_ptr<const SymbolShape> encodeBarcode(const QString& symbology, const QString& value);
// The modules of a QR code of error correction `level` (L, M, Q, H) with a quiet
// zone of `margin` modules; nullptr when the value does not fit.
std::shared_ptr<const SymbolShape> encodeQrCode(const QString& value, const QString& level, int margin);

} // namespace vt::report
