/*
 * Builds a fixed benchmark catalogue into a database and hands the benchmarks its product keys,
 * codes, barcodes, descriptions and make/model pairs. Every random choice goes through one seeded
 * generator, so the rows depend on the order of the draws and on nothing else having drawn from it
 * earlier in the process. Database decides where the catalogue lives, a temporary or kept SQLite
 * file or a new, kept or copied PostgreSQL database, then either builds it with load or reads the
 * lists back with loaded. It drops a throwaway PostgreSQL database when it is destroyed. During
 * the build, BatchInsert packs rows into multi-row INSERTs, and on PostgreSQL IndexesAfterLoad
 * takes the GIN indexes off and puts them back afterwards.
 */
#pragma once

// The benchmark catalogue: 200,000 products of 30 families over 20 makes and
// 1,200 models, and 400,000 further applications, built with a fixed seed so that
// every run and every benchmark times the same rows. Built once into a kept SQLite
// file (--sqlite-file F) and read back by later runs (--reuse), or built into a
// PostgreSQL database (--postgresql, server from the PG… variables): a throwaway
// one, or one kept under a name (--pg-database NAME, read back with --reuse), or a
// throwaway copy of a kept one (--pg-copy-of NAME) for the benchmarks that write.

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/schema_loader.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/money.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUuid>

#include <algorithm>
#include <optional>
#include <random>

namespace bench {

using namespace Qt::StringLiterals;

// The 20 makes: load gives each the Id of its position plus one, so NISSAN is 1.
const QStringList kMakes = {u"NISSAN"_s, u"CHEVROLET"_s, u"FORD"_s,  u"VOLKSWAGEN"_s, u"DODGE"_s,
                            u"TOYOTA"_s, u"HONDA"_s,     u"MAZDA"_s, u"RENAULT"_s,    u"PEUGEOT"_s,
                            u"KIA"_s,    u"HYUNDAI"_s,   u"JEEP"_s,  u"CHRYSLER"_s,   u"MITSUBISHI"_s,
                            u"SEAT"_s,   u"SUZUKI"_s,    u"FIAT"_s,  u"BUICK"_s,      u"GMC"_s};
// load draws one of these names for each of the 1,200 models and adds a year to it.
const QStringList kModels = {
    u"TSURU"_s,     u"SENTRA"_s,  u"TIIDA"_s,  u"VERSA"_s,  u"MARCH"_s,   u"ALTIMA"_s,   u"FRONTIER"_s,
    u"SILVERADO"_s, u"AVEO"_s,    u"SPARK"_s,  u"CRUZE"_s,  u"MALIBU"_s,  u"TORNADO"_s,  u"CHEYENNE"_s,
    u"FIESTA"_s,    u"FOCUS"_s,   u"RANGER"_s, u"LOBO"_s,   u"MUSTANG"_s, u"JETTA"_s,    u"GOLF"_s,
    u"POINTER"_s,   u"VENTO"_s,   u"POLO"_s,   u"SEDÁN"_s,  u"RAM"_s,     u"ATTITUDE"_s, u"NEÓN"_s,
    u"STRATUS"_s,   u"COROLLA"_s, u"CAMRY"_s,  u"HILUX"_s,  u"TACOMA"_s,  u"CIVIC"_s,    u"ACCORD"_s,
    u"CR-V"_s,      u"MAZDA 3"_s, u"CX-5"_s,   u"MEGANE"_s, u"CLIO"_s,    u"RIO"_s,      u"ACCENT"_s};
// load draws one of these labels for each of the three engines of a model.
const QStringList kEngines = {u"1.6L L4"_s, u"1.8L L4"_s, u"2.0L L4"_s, u"2.4L L4"_s,
                              u"3.5L V6"_s, u"4.3L V6"_s, u"5.3L V8"_s, u"5.7L V8"_s};
// name goes to Familia, prefix to Prefijo and to the start of every product Id of the family, and
// noun starts the product's description.
struct Family {
    QString name, prefix, noun;
};
// The 30 families, with Id equal to position plus one.
const QList<Family> kFamilies = {{u"Balatas"_s, u"BAL"_s, u"BALATA"_s},
                                 {u"Filtros de Aire"_s, u"FAI"_s, u"FILTRO DE AIRE"_s},
                                 {u"Filtros de Aceite"_s, u"FAC"_s, u"FILTRO DE ACEITE"_s},
                                 {u"Bombas de Agua"_s, u"BAG"_s, u"BOMBA DE AGUA"_s},
                                 {u"Amortiguadores"_s, u"AMO"_s, u"AMORTIGUADOR"_s},
                                 {u"Bujías"_s, u"BUJ"_s, u"BUJÍA"_s},
                                 {u"Clutch"_s, u"CLU"_s, u"KIT DE CLUTCH"_s},
                                 {u"Empaques"_s, u"EMP"_s, u"EMPAQUE"_s},
                                 {u"Bandas"_s, u"BAN"_s, u"BANDA"_s},
                                 {u"Rótulas"_s, u"ROT"_s, u"RÓTULA"_s},
                                 {u"Terminales"_s, u"TER"_s, u"TERMINAL"_s},
                                 {u"Baleros"_s, u"BLR"_s, u"BALERO"_s},
                                 {u"Radiadores"_s, u"RAD"_s, u"RADIADOR"_s},
                                 {u"Termostatos"_s, u"TRM"_s, u"TERMOSTATO"_s},
                                 {u"Sensores"_s, u"SEN"_s, u"SENSOR"_s},
                                 {u"Bobinas"_s, u"BOB"_s, u"BOBINA"_s},
                                 {u"Mangueras"_s, u"MAN"_s, u"MANGUERA"_s},
                                 {u"Soportes"_s, u"SOP"_s, u"SOPORTE DE MOTOR"_s},
                                 {u"Horquillas"_s, u"HOR"_s, u"HORQUILLA"_s},
                                 {u"Retenes"_s, u"RET"_s, u"RETÉN"_s},
                                 {u"Discos"_s, u"DIS"_s, u"DISCO DE FRENO"_s},
                                 {u"Tambores"_s, u"TAM"_s, u"TAMBOR"_s},
                                 {u"Crucetas"_s, u"CRU"_s, u"CRUCETA"_s},
                                 {u"Flechas"_s, u"FLE"_s, u"FLECHA HOMOCINÉTICA"_s},
                                 {u"Bombas de Gasolina"_s, u"BGA"_s, u"BOMBA DE GASOLINA"_s},
                                 {u"Focos"_s, u"FOC"_s, u"FOCO"_s},
                                 {u"Cables"_s, u"CAB"_s, u"CABLE DE BUJÍA"_s},
                                 {u"Junta Homocinética"_s, u"JHO"_s, u"JUNTA HOMOCINÉTICA"_s},
                                 {u"Tensores"_s, u"TEN"_s, u"TENSOR"_s},
                                 {u"Poleas"_s, u"POL"_s, u"POLEA"_s}};
// A description is the family noun plus one qualifier, and half the time a second one, which may
// repeat the first.
const QStringList kQualifiers = {u"DELANTERA"_s,  u"TRASERA"_s,    u"IZQUIERDA"_s, u"DERECHA"_s,
                                 u"SUPERIOR"_s,   u"INFERIOR"_s,   u"CERÁMICA"_s,  u"SEMIMETÁLICA"_s,
                                 u"REFORZADO"_s,  u"ESTÁNDAR"_s,   u"PREMIUM"_s,   u"CON SENSOR"_s,
                                 u"SIN SENSOR"_s, u"JUEGO"_s,      u"ORIGINAL"_s,  u"HEAVY DUTY"_s,
                                 u"DE GAS"_s,     u"HIDRÁULICO"_s, u"ELÉCTRICA"_s, u"AUTOMÁTICA"_s};
// Brand Id is position plus one, and the first three letters start a product's part code, as in
// "GON-".
const QStringList kBrands = {u"GONHER"_s, u"BOSCH"_s,   u"MONROE"_s,    u"LUK"_s,  u"SKF"_s,
                             u"TRW"_s,    u"DENSO"_s,   u"NGK"_s,       u"FRAM"_s, u"INTERFIL"_s,
                             u"KYB"_s,    u"GATES"_s,   u"DAYCO"_s,     u"MOOG"_s, u"SYD"_s,
                             u"DORMAN"_s, u"ACDELCO"_s, u"MOTORCRAFT"_s};

// One generator with a fixed seed, shared by pick, digits, yearRange and load. Being inline, it is
// a single instance across every file that includes this header.
inline std::mt19937 rng(20240601);
// Uniform in 0..n-1, so n must be at least 1. For example, pick(2) is a coin toss.
inline int pick(int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(rng);
}
// n decimal digits, each one its own pick(10), so leading zeros are kept, as in "04219".
inline QString digits(int n) {
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(u'0' + pick(10));
    return s;
}
// Turns "first-last" into every year in between, joined by commas. For example, "2001-2004" gives
// "2001,2002,2003,2004". An open end of "0000" counts as 50 years on, so "2010-0000" runs to 2060.
// Only the first and last four characters are read.
inline QString expand(const QString& ano) {
    const int first = ano.left(4).toInt();
    int last = ano.right(4).toInt();
    if (ano.right(4) == u"0000"_s)
        last = first + 50;
    QStringList years;
    for (int y = first; y <= last; ++y)
        years << QString::number(y);
    return years.join(u',');
}
// The first year is 1985 to 2022. One time in 20 the range is open ("-0000"). Otherwise it lasts 0
// to 11 more years, capped at 2024. For example, 2020 plus a draw of 7 gives "2020-2024".
inline QString yearRange() {
    const int first = 1985 + pick(38);
    if (pick(20) == 0)
        return QString::number(first) + u"-0000"_s;
    return QString::number(first) + u'-' + QString::number(std::min(2024, first + pick(12)));
}

// ids, codes, barcodes and descriptions are parallel: index i of each belongs to the same product.
// makeModel has one entry per model.
struct Catalogue {
    QStringList ids, codes, barcodes;
    // Entry k holds the model with Id k+1, because load appends models in Id order and loaded
    // reads them ordered by Id.
    QList<std::pair<qint64, qint64>> makeModel; // per model: make, model
    QStringList descriptions;
};

// Rows of one table sent many to a statement (multi-row VALUES), which spares a
// round trip per row on PostgreSQL and most of the statement work on SQLite.
class BatchInsert {
public:
    // (SQLite spends a time growing with the square of a statement's values on them)
    BatchInsert(const QSqlDatabase& db, QString head, int columns)
        : m_db(db)
        , m_head(std::move(head))
        , m_columns(columns)
        , m_batch(vt::db::engineOf(db) == vt::db::Engine::PostgreSQL ? 400 : 40) {}
    // Keeps the row and sends the batch as soon as it holds m_batch rows. That is 400 on
    // PostgreSQL and 40 on SQLite. Each row must carry exactly m_columns values, since they are
    // bound by position.
    void add(QVariantList row) {
        m_rows << std::move(row);
        if (m_rows.size() == m_batch)
            flush();
    }
    // Builds one placeholder group per buffered row, so 3 columns and 2 rows give "VALUES (?, ?,
    // ?), (?, ?, ?)". It then binds every value row by row. A failed prepare or exec throws with
    // the head as the statement and leaves the rows buffered. The last partial batch goes only
    // through an explicit flush, since nothing calls flush on destruction.
    void flush() {
        if (m_rows.isEmpty())
            return;
        const QString one = u'(' + QStringList(m_columns, u"?"_s).join(u", "_s) + u')';
        const QString sql = m_head + u" VALUES "_s + QStringList(m_rows.size(), one).join(u", "_s);
        QSqlQuery q(m_db);
        if (!q.prepare(sql))
            throw vt::DbError(q.lastError().text(), m_head);
        for (const QVariantList& row : std::as_const(m_rows))
            for (const QVariant& v : row)
                q.addBindValue(v);
        if (!q.exec())
            throw vt::DbError(q.lastError().text(), m_head);
        m_rows.clear();
    }

private:
    QSqlDatabase m_db;
    QString m_head;
    int m_columns, m_batch;
    QList<QVariantList> m_rows;
};

// PostgreSQL: the trigram (GIN) indexes of the catalogue tables are dropped while
// the rows go in and built again afterwards, in one pass each, from their own
// definitions as the database holds them.
class IndexesAfterLoad {
public:
    // Records the name and full definition of every GIN index on the three catalogue tables in the
    // current schema, then drops each one. If the lookup returns nothing, nothing is dropped and
    // rebuild has nothing to do.
    explicit IndexesAfterLoad(const QSqlDatabase& db)
        : m_db(db) {
        QSqlQuery q(db);
        q.exec(u"SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = current_schema() "
               "AND indexdef LIKE '% USING gin %' AND tablename IN "
               "('tblcat_productos', 'tblcat_semejantes', 'tblsrch_texto')"_s);
        while (q.next())
            m_defs << std::pair{q.value(0).toString(), q.value(1).toString()};
        for (const auto& [name, def] : std::as_const(m_defs))
            vt::db::execRaw(db, u"DROP INDEX "_s + name);
    }
    void rebuild() {
        // Raises the memory PostgreSQL may use for building the indexes, for this session only.
        vt::db::execRaw(m_db, u"SET maintenance_work_mem = '512MB'"_s);
        for (const auto& [name, def] : std::as_const(m_defs))
            vt::db::execRaw(m_db, def);
        // Cleared, so a second rebuild creates nothing.
        m_defs.clear();
    }

private:
    QSqlDatabase m_db;
    QList<std::pair<QString, QString>> m_defs;
};

// Everything goes into one transaction, committed only at the end. The order is makes, then 60
// models per make (1,200), then 3 engines per model (3,600), families, brands, products, family
// counters and applications, and on PostgreSQL the GIN rebuild comes before the commit.
inline Catalogue load(const QSqlDatabase& db, int products, int applications) {
    Catalogue c;
    vt::db::Transaction tx(db);
    vt::db::Query make(db, u"INSERT INTO tblcat_marcas (Id, Marca) VALUES (:id, :n)"_s);
    for (int i = 0; i < kMakes.size(); ++i)
        make.bind(u"id"_s, qint64(i + 1)).bind(u"n"_s, kMakes[i]).exec();
    vt::db::Query model(db, u"INSERT INTO tblcat_modelos (Id, Marca, Modelo) VALUES (:id, :m, :n)"_s);
    vt::db::Query engine(db, u"INSERT INTO tblcat_motores (Id, Modelo, Motor) VALUES (:id, :m, :n)"_s);
    qint64 modelId = 0, engineId = 0;
    // The leading empty list puts a model's engines at enginesOf[modelId], because model Ids start
    // at 1.
    QList<QList<qint64>> enginesOf{{}};
    for (int m = 0; m < kMakes.size(); ++m) {
        // The model's year suffix cycles over 35 years. For example, k = 40 gives 1990 + 5 = 1995.
        for (int k = 0; k < 60; ++k) {
            ++modelId;
            model.bind(u"id"_s, modelId)
                .bind(u"m"_s, qint64(m + 1))
                .bind(u"n"_s, kModels[pick(kModels.size())] + u' ' + QString::number(1990 + k % 35))
                .exec();
            c.makeModel << std::pair{qint64(m + 1), modelId};
            QList<qint64> es;
            for (int e = 0; e < 3; ++e) {
                ++engineId;
                engine.bind(u"id"_s, engineId)
                    .bind(u"m"_s, modelId)
                    .bind(u"n"_s, kEngines[pick(kEngines.size())])
                    .exec();
                es << engineId;
            }
            enginesOf << es;
        }
    }
    vt::db::Query fam(db, u"INSERT INTO tblcat_familias (Id, Familia, Prefijo) VALUES (:id, :n, :p)"_s);
    for (int i = 0; i < kFamilies.size(); ++i)
        fam.bind(u"id"_s, qint64(i + 1))
            .bind(u"n"_s, kFamilies[i].name)
            .bind(u"p"_s, kFamilies[i].prefix)
            .exec();
    vt::db::Query brand(db, u"INSERT INTO tblcat_MarcasProductos (Id, Marca) VALUES (:id, :n)"_s);
    for (int i = 0; i < kBrands.size(); ++i)
        brand.bind(u"id"_s, qint64(i + 1)).bind(u"n"_s, kBrands[i]).exec();

    auto describe = [](int family) {
        QString d = kFamilies[family].noun + u' ' + kQualifiers[pick(kQualifiers.size())];
        if (pick(2))
            d += u' ' + kQualifiers[pick(kQualifiers.size())];
        return d;
    };
    const bool pg = vt::db::engineOf(db) == vt::db::Engine::PostgreSQL;
    // Created only on PostgreSQL, and before any product row goes in, so the indexes are absent
    // during the bulk insert.
    std::optional<IndexesAfterLoad> gin;
    if (pg)
        gin.emplace(db);
    BatchInsert product(
        db,
        u"INSERT INTO tblcat_productos (Id, Parte, Familia, Marca, Modelo, Motor, Ano, AnoDesplegado, "
        "Proveedor, CodigoDeBarras, CodigoParte, CodigoOriginal, MarcaProducto, Medidas, Equivalencia, "
        "Bodega_Anaquel, Bodega_Linea, Bodega_Nivel, Existencia, Minimo, Maximo, Costo1, Precio1, Precio2, "
        "Precio3, Precio4, Precio5, Moneda, IVA)"_s,
        29);
    // Per-family sequence numbers give the Id suffix: the first balata is "BAL00000", the next
    // "BAL00001". The width of 5 is a minimum, so past 99999 the suffix grows.
    QList<int> counters(kFamilies.size(), 0);
    for (int i = 0; i < products; ++i) {
        const int f = pick(kFamilies.size());
        const QString id = kFamilies[f].prefix + QStringLiteral("%1").arg(counters[f]++, 5, 10, QChar(u'0'));
        const auto [mk, md] = c.makeModel[pick(c.makeModel.size())];
        const QString ano = yearRange();
        const int b = pick(kBrands.size());
        // The brand's first three letters, five digits and one capital letter. For example, brand
        // GONHER gives "GON-" plus something like "04219K".
        const QString code = kBrands[b].left(3) + u'-' + digits(5) + QChar(u'A' + pick(26));
        // "750" followed by 1000000000 + i, so product 0 gets "7501000000000". Each product's
        // barcode is distinct.
        const QString barcode = u"750"_s + QString::number(1000000000LL + i);
        const QString parte = describe(f);
        // Ranges from 50 up to 50 + 4999/3, about 1716.33.
        const double cost = 50 + pick(5000) / 3.0;
        // (each value drawn in the same order as ever: the same seed gives the same rows)
        QVariantList row{id,  parte,       qint64(f + 1), mk,      md,  enginesOf[md][pick(3)],
                         ano, expand(ano), qint64(1),     barcode, code};
        // CodigoOriginal is three groups of three digits, and MarcaProducto is the Id of the brand
        // drawn above. The values follow the 29 columns of the INSERT head in order.
        row << QString(digits(3) + u'-' + digits(3) + u'-' + digits(3)) << qint64(b + 1);
        // Medidas is empty two times in three, otherwise something like "45x72 mm".
        row << (pick(3) ? QString()
                        : QString::number(10 + pick(90)) + u'x' + QString::number(10 + pick(90)) + u" mm"_s);
        // Five consecutive products share one equivalence: i = 0..4 give "EQ-0", and i = 5..9 give
        // "EQ-1".
        row << QString(u"EQ-"_s + QString::number(i / 5));
        // Bodega_Anaquel is a letter A to F, Bodega_Linea 1 to 20, and Bodega_Nivel 1 to 6.
        row << QString(QChar(u'A' + pick(6)));
        row << QString::number(1 + pick(20));
        row << QString::number(1 + pick(6));
        // Existencia is 0 to 29, Minimo 1 and Maximo 10. Costo1, Precio1 and Precio2 are doubles,
        // while Precio3 to Precio5 are Money units. For example, cost 100 gives 130, 125 and the
        // units of 120, 115 and 110.
        row << double(pick(30)) << 1.0 << 10.0 << cost << cost * 1.3 << cost * 1.25
            << vt::Money::fromDouble(cost * 1.2).units() << vt::Money::fromDouble(cost * 1.15).units()
            << vt::Money::fromDouble(cost * 1.1).units();
        // One product in 15 is priced in "Dólares", and IVA is always 0.
        row << (pick(15) ? u"Pesos"_s : u"Dólares"_s) << qint64(0);
        product.add(std::move(row));
        c.ids << id;
        c.codes << code;
        c.barcodes << barcode;
        c.descriptions << parte;
    }
    // Sends the rows left over after the last full batch of 400 or 40.
    product.flush();
    // Each family's counter past the keys given here, as the program's own
    // additions would have left it.
    vt::db::Query counter(db, u"UPDATE tblcat_familias SET Consecutivo = :n WHERE Id = :id"_s);
    // Consecutivo becomes the number of products made for the family, which is the next suffix the
    // family would hand out.
    for (int f = 0; f < kFamilies.size(); ++f)
        counter.bind(u"n"_s, qint64(counters[f])).bind(u"id"_s, qint64(f + 1)).exec();
    BatchInsert app(
        db, u"INSERT INTO tblcat_semejantes (Producto, Marca, Modelo, Motor, Ano, AnoDesplegado, Parte)"_s,
        7);
    // Each application points at a random product, so a product may get several or none. Parte
    // copies that product's description half the time and is empty otherwise.
    for (int i = 0; i < applications; ++i) {
        const int p = pick(products);
        const auto [mk, md] = c.makeModel[pick(c.makeModel.size())];
        const QString ano = yearRange();
        QVariantList row{c.ids[p], mk, md, enginesOf[md][pick(3)], ano, expand(ano)};
        row << (pick(2) ? QString() : c.descriptions[p]);
        app.add(std::move(row));
    }
    app.flush();
    // The indexes are rebuilt inside the same transaction, so they commit together with the rows.
    if (gin)
        gin->rebuild();
    tx.commit();
    return c;
}

// The catalogue of a file built by an earlier run (--reuse).
inline Catalogue loaded(const QSqlDatabase& db) {
    // Reads the lists back without building anything, skipping the product whose Id is '0'.
    // Products are ordered by rowid on SQLite and by Id on PostgreSQL.
    Catalogue c;
    QSqlQuery q(db);
    // Forward-only, because each result is read once from start to end.
    q.setForwardOnly(true);
    const bool pg = vt::db::engineOf(db) == vt::db::Engine::PostgreSQL;
    q.exec(
        u"SELECT Id, CodigoParte, CodigoDeBarras, Parte FROM tblcat_productos WHERE Id <> '0' ORDER BY "_s +
        (pg ? u"Id"_s : u"rowid"_s));
    while (q.next()) {
        c.ids << q.value(0).toString();
        c.codes << q.value(1).toString();
        c.barcodes << q.value(2).toString();
        c.descriptions << q.value(3).toString();
    }
    q.exec(u"SELECT Marca, Id FROM tblcat_modelos ORDER BY Id"_s);
    while (q.next())
        c.makeModel << std::pair{q.value(0).toLongLong(), q.value(1).toLongLong()};
    return c;
}

// The value after `name` on the command line; empty (or `fallback`) without it.
inline QString textOption(const QStringList& args, const QString& name) {
    // Returns a null QString when the name is missing or is the last argument, which lets
    // intOption tell "absent" from "given".
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
}
// The fallback applies only when the option is absent. A value that is not a number, such as
// "--products x", gives 0.
inline int intOption(const QStringList& args, const QString& name, int fallback) {
    const QString v = textOption(args, name);
    return v.isNull() ? fallback : v.toInt();
}

// The database a benchmark runs on, with the catalogue in it. Options:
// --postgresql [--pg-database NAME | --pg-copy-of NAME], --sqlite-file PATH (kept),
// --reuse, --products N, --applications N.
class Database {
public:
    // `lists`: a kept catalogue is read back into `catalogue` (the build
    // always fills it).
    Database(const QStringList& args, QTextStream& out, bool lists = true) {
        auto option = [&](const QString& name, int fallback) { return intOption(args, name, fallback); };
        auto text = [&](const QString& name) { return textOption(args, name); };
        pg = args.contains(u"--postgresql"_s);
        if (pg) {
            spec.engine = vt::db::Engine::PostgreSQL;
            spec.database = u"postgres"_s;
            spec.timeouts.statementMs = 0;
            QSqlDatabase admin = vt::db::open(spec, u"admin"_s);
            // True when pg_database lists the name, and false when the query fails.
            auto exists = [&](const QString& name) {
                QSqlQuery q(admin);
                q.prepare(u"SELECT count(*) FROM pg_database WHERE datname = ?"_s);
                q.addBindValue(name);
                return q.exec() && q.next() && q.value(0).toInt() > 0;
            };
            const QString kept = text(u"--pg-database"_s), from = text(u"--pg-copy-of"_s);
            // --pg-copy-of takes precedence. It makes a fresh randomly named database from that
            // template and treats it as reused, so nothing is built. keep stays false, so the copy
            // is dropped in the destructor. PostgreSQL refuses the copy while other sessions are
            // connected to the template.
            if (!from.isEmpty()) {
                pgName = u"vt_bench_"_s + QUuid::createUuid().toString(QUuid::Id128).left(12);
                vt::db::execRaw(admin, u"CREATE DATABASE "_s + pgName + u" TEMPLATE "_s + from);
                reused = true;
            } else if (!kept.isEmpty()) {
                pgName = kept;
                keep = true;
                reused = args.contains(u"--reuse"_s) && exists(kept);
                if (!reused)
                    vt::db::execRaw(admin, u"CREATE DATABASE "_s + pgName);
            } else {
                pgName = u"vt_bench_"_s + QUuid::createUuid().toString(QUuid::Id128).left(12);
                vt::db::execRaw(admin, u"CREATE DATABASE "_s + pgName);
            }
            // Releases the handle before closing, so the "admin" connection has no live user when
            // it is removed.
            admin = QSqlDatabase();
            vt::db::close(u"admin"_s);
            spec.database = pgName;
        } else {
            spec.sqliteFile = text(u"--sqlite-file"_s);
            if (spec.sqliteFile.isEmpty())
                spec.sqliteFile = dir.filePath(u"bench.sqlite"_s);
            // Without --sqlite-file the file sits in a fresh temporary folder, so --reuse finds
            // nothing there and the catalogue is built.
            reused = args.contains(u"--reuse"_s) && QFileInfo::exists(spec.sqliteFile);
        }
        // The schema is created only for a new database. A reused one or a template copy already
        // has it.
        if (!reused) {
            vt::db::InitOptions init;
            init.schemaDir = vt::db::defaultSchemaDir();
            init.adminPassword = u"admin"_s;
            init.loadSatCatalogues = false;
            vt::db::createDatabase(spec, init);
        }
        db = vt::db::open(spec, u"bench"_s);
        if (!pg && !reused) // room for the trigram index while 600,000 rows go in
            vt::db::execRaw(db, u"PRAGMA cache_size = -262144"_s);
        QElapsedTimer t;
        t.start();
        // When reusing with lists false, catalogue stays empty.
        if (!reused)
            catalogue = load(db, option(u"--products"_s, 200000), option(u"--applications"_s, 400000));
        else if (lists)
            catalogue = loaded(db);
        out << (pg ? "PostgreSQL" : "SQLite") << ": " << (reused ? "opened" : "built") << " the catalogue in "
            << t.elapsed() / 1000.0 << " s" << (pg ? u" (database "_s + pgName + u')' : QString())
            << Qt::endl;
        // Gathers the planner's statistics on the freshly loaded rows.
        if (!reused)
            vt::db::execRaw(db, u"ANALYZE"_s);
        // With is_called false, the next value drawn is max(Id) + 1. For example, 20 makes means
        // the next new make gets 21. An empty table starts at 1.
        if (pg) // the catalogue's rows carry their own Ids: new ones are drawn past them
            for (const QString& t : {u"tblcat_marcas"_s, u"tblcat_modelos"_s, u"tblcat_motores"_s,
                                     u"tblcat_familias"_s, u"tblcat_marcasproductos"_s})
                vt::db::execRaw(db, u"SELECT setval(pg_get_serial_sequence('%1', 'id'), "
                                    "(SELECT COALESCE(max(Id), 0) + 1 FROM %1), false)"_s.arg(t));
        if (!pg) // the benchmarks run with the cache every connection has
            vt::db::execRaw(db, u"PRAGMA cache_size = -65536"_s);
    }
    // Clears the handle and closes "bench". Then, unless the database is kept, it drops the
    // PostgreSQL database with FORCE through an "admin" connection to postgres, and any error is
    // swallowed. A SQLite file given with --sqlite-file stays; the temporary one goes with dir.
    ~Database() {
        db = QSqlDatabase();
        vt::db::close(u"bench"_s);
        if (pg && !keep) {
            try {
                spec.database = u"postgres"_s;
                vt::db::execRaw(vt::db::open(spec, u"admin"_s),
                                u"DROP DATABASE "_s + pgName + u" WITH (FORCE)"_s);
                vt::db::close(u"admin"_s);
            } catch (...) {
            }
        }
    }
    // Not copyable: each object owns the "bench" connection name, its temporary folder and
    // possibly a database it drops.
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QSqlDatabase db;
    Catalogue catalogue;
    bool pg = false;
    bool reused = false;
    bool keep = false; // PostgreSQL: leave the database (a look at its plans, later runs)
    QString pgName;

private:
    QTemporaryDir dir;
    vt::db::ConnectionSpec spec;
};

// Works on its own copy. An empty list gives 0, and an even count takes the upper middle, so {1,
// 2, 3, 4} gives 3.
inline double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// Resident memory of this process in kB, 0 where it cannot be read: all of it
// (VmRSS) or a part, "RssAnon:" (the program's own) or "RssFile:" (pages of files
// mapped, the libraries' and the SQLite database's, shared with the system's cache).
inline qint64 residentKb(const char* field = "VmRSS:") {
    // Reads Linux's /proc/self/status. A line such as "VmRSS:    12345 kB" gives 12345, taking the
    // first word after the field name.
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray name(field);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

} // namespace bench
