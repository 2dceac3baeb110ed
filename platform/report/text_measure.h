#pragma once

#include "platform/report/prepared.h"

#include <QRectF>

class QPainter;

namespace vt::report {

// textBoundingRect() on a painter already open on its device, which the layout
// keeps open for every text it measures (opening one per text costs more than
// the measure). The painter's font is set to the object's.
QRectF textBoundingRect(const PreparedObject& o, const QRectF& box, QPainter& painter);

} // namespace vt::report
