/*
 * Looks up sellers by name and stores and checks their keys. A key is stored as a vt::hashPassword
 * hash, or as NULL when there is none. checkSellerKey verifies the typed text against the stored
 * hash and stores a fresh hash when the old one is outdated.
 */
#include "sales/sellers.h"

#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/passwords.h"

#include <QVariant>

using vt::db::Query;

namespace sales {

QList<Seller> findSellers(const QSqlDatabase& db, const QString& text) {
    const vt::db::Dialect d(db);
    Query q(db, QStringLiteral("SELECT Id, Nombre, Sobrecomision FROM tbl_app_vendedores WHERE ") +
                    d.likeCi(QStringLiteral("Nombre"), QStringLiteral("nombre")) +
                    QStringLiteral(" ORDER BY ") + vt::db::nameOrder(QStringLiteral("Nombre")) +
                    QStringLiteral(", Id"));
    // The text is wrapped in % signs, so it matches anywhere in the name, and an empty text
    // matches every seller with a name; ordering by Id after the name keeps equal names in a fixed
    // order.
    q.bind(QStringLiteral("nombre"), QString(u'%' + text + u'%')).exec();
    QList<Seller> out;
    while (q.next())
        out << Seller{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toDouble()};
    return out;
}

QVariant sellerKeyForStorage(const QString& typed) {
    // An empty key becomes a null string, so the column holds NULL, which checkSellerKey reads as
    // no key.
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
    q.finish();
    // A seller without a key accepts only an empty entry; an unknown seller was already refused
    // above.
    if (stored.isEmpty())
        return typed.isEmpty();
    if (!vt::verifyPassword(typed, stored))
        return false;
    // A key hashed in an earlier form or with fewer iterations is hashed afresh,
    // unless it changed meanwhile; a failure leaves the old hash, which still works.
    if (vt::passwordNeedsRehash(stored)) {
        try {
            Query(db, QStringLiteral("UPDATE tbl_app_vendedores SET CampoExtra1 = :nueva "
                                     "WHERE Id = :vendedor AND CampoExtra1 = :anterior"))
                .bind(QStringLiteral("nueva"), vt::hashPassword(typed))
                .bind(QStringLiteral("vendedor"), seller)
                .bind(QStringLiteral("anterior"), stored)
                .exec();
        } catch (const vt::DbError& e) {
            qCWarning(lcSales) << "key hash of seller" << seller << "not renewed:" << e.text();
        }
    }
    return true;
}

} // namespace sales
