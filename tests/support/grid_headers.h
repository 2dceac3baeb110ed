#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QRegularExpression>
#include <QStringList>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

namespace vt::test {

// Whether a column caption is a field name shown as it is stored rather than
// words: "NomCliente", "FechaVencimiento", "id", "Contacto_Nombre", or one of the
// cut or unaccented names ("Cred", "Si").
inline bool esNombreDeCampo(const QString& caption) {
    static const QRegularExpression camel(QStringLiteral("[a-záéíóúñ][A-ZÁÉÍÓÚÑ]"));
    static const QStringList cortos{QStringLiteral("Cred"), QStringLiteral("Si"), QStringLiteral("Nom"),
                                    QStringLiteral("Ano")};
    const QString c = caption.trimmed();
    if (c.isEmpty())
        return false;
    return c.front().isLower() || c.contains(u'_') || camel.match(c).hasMatch() || cortos.contains(c);
}

// The captions of the visible columns of every grid of `screen` that are field
// names, each as "grid: caption".
inline QStringList encabezadosCrudos(const QWidget* screen) {
    QStringList crudos;
    for (const QAbstractItemView* v : screen->findChildren<QAbstractItemView*>()) {
        const QAbstractItemModel* m = v->model();
        const QHeaderView* h = nullptr;
        if (auto* t = qobject_cast<const QTableView*>(v))
            h = t->horizontalHeader();
        else if (auto* t = qobject_cast<const QTreeView*>(v))
            h = t->header();
        if (!m || !h || h->isHidden() || v->isHidden())
            continue;
        for (int c = 0; c < m->columnCount(); ++c) {
            if (h->isSectionHidden(c))
                continue;
            const QString caption = m->headerData(c, Qt::Horizontal).toString();
            if (esNombreDeCampo(caption))
                crudos << v->objectName() + QStringLiteral(": ") + caption;
        }
    }
    return crudos;
}

} // namespace vt::test
