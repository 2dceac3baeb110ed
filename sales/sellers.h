#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace sales {

// A seller (or delivery person) of tbl_app_vendedores.
struct Seller {
    qint64 id = 0;
    QString nombre;
    double sobrecomision = 0; // commission percent
};

// Sellers whose name contains `text`, without regard to case.
QList<Seller> findSellers(const QSqlDatabase& db, const QString& text);

// The seller key is kept as a salted hash in CampoExtra1 and never read back in clear.
// The stored form of a key the user typed; an empty key stores nothing (no key).
QVariant sellerKeyForStorage(const QString& typed);
// True when `typed` is the key of `seller`. A seller without a key accepts only an
// empty key; an unknown seller, or a stored value that is not a hash, accepts none.
// A matching key whose hash is of an earlier form or fewer iterations is hashed afresh.
bool checkSellerKey(const QSqlDatabase& db, qint64 seller, const QString& typed);

} // namespace sales
