#pragma once

#include <QPixmap>
#include <QString>

namespace installer::pictures {

enum class Step { Waiting, Running, Done };

QPixmap background(QSize size);
// The picture of install step `n` (1 to 4) in a state.
QPixmap step(int n, Step state);
// A clickable picture carrying a caption.
QPixmap action(const QString& caption, const QColor& colour);

} // namespace installer::pictures
