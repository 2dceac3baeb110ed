#include "sales/sellers.h"

#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/passwords.h"

#include <QVariant>

using vt::db::Query;

namespace sales {

QList<Seller> findSellers(const QSqlDatabase& db, const QString& text) {
    const vt::db::Dialect d(db);
    Query q(db, QStringLiteral("SELECT Id, Nombre, Sobrecomision FROM tbl_app_vendedores WHERE ") +
                    d.likeCi(QStringLiteral("Nombre"), QStringLiteral("nombre")) +
                    QStringLiteral(" ORDER BY Nombre, Id"));
    q.bind(QStringLiteral("nombre"), QString(u'%' + text + u'%')).exec();
    QList<Seller> out;
    while (q.next())
        out << Seller{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toDouble()};
    return out;
}

QVariant sellerKeyForStorage(const QString& typed) {
    if (typed.isEmpty())
        return QVariant(QMetaType::fromType<QString>());
    return vt::hashPassword(typed);
}

bool checkSellerKey(const QSqlDatabase& db, qint64 seller, const QString& typed) {
    Query q(db, QStringLiteral("SELECT CampoExtra1 FROM tbl_app_vendedores WHERE Id = :vendedor"));
    q.bind(QStringLiteral("vendedor"), seller).exec();
    if (!q.next())
        return false;
    const QString stored = q.value(0).toString();
    if (stored.isEmpty())
        return typed.isEmpty();
    return vt::verifyPassword(typed, stored);
}

} // namespace sales
