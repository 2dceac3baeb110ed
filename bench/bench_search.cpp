// Builds a catalogue of 200,000 products and 400,000 further applications and
// times the catalogue searches of the sale screen and the product search dialog,
// through the indexes and as plain scans. Run by hand:
//   ./bench_search                      (SQLite, a temporary file)
//   pg_virtualenv -i '--encoding=UTF8 --locale=C.UTF-8' ./bench_search --postgresql
// Options: --products N, --applications N, --runs N, --sqlite-file PATH (kept),
// --reuse (with --sqlite-file: time an existing file without building it again),
// --only TEXT (the searches whose name holds TEXT), --no-plain (skip the scans),
// --keep-database (PostgreSQL: the database is left for a look at its plans).
#include "inventory/product_search.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/schema_loader.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <random>

using namespace Qt::StringLiterals;
using inventory::ProductFilter;
using inventory::ProductSearch;
using inventory::VehicleFilter;

namespace {

QTextStream out(stdout);

const QStringList kMakes = {u"NISSAN"_s, u"CHEVROLET"_s, u"FORD"_s,  u"VOLKSWAGEN"_s, u"DODGE"_s,
                            u"TOYOTA"_s, u"HONDA"_s,     u"MAZDA"_s, u"RENAULT"_s,    u"PEUGEOT"_s,
                            u"KIA"_s,    u"HYUNDAI"_s,   u"JEEP"_s,  u"CHRYSLER"_s,   u"MITSUBISHI"_s,
                            u"SEAT"_s,   u"SUZUKI"_s,    u"FIAT"_s,  u"BUICK"_s,      u"GMC"_s};
const QStringList kModels = {
    u"TSURU"_s,     u"SENTRA"_s,  u"TIIDA"_s,  u"VERSA"_s,  u"MARCH"_s,   u"ALTIMA"_s,   u"FRONTIER"_s,
    u"SILVERADO"_s, u"AVEO"_s,    u"SPARK"_s,  u"CRUZE"_s,  u"MALIBU"_s,  u"TORNADO"_s,  u"CHEYENNE"_s,
    u"FIESTA"_s,    u"FOCUS"_s,   u"RANGER"_s, u"LOBO"_s,   u"MUSTANG"_s, u"JETTA"_s,    u"GOLF"_s,
    u"POINTER"_s,   u"VENTO"_s,   u"POLO"_s,   u"SEDÁN"_s,  u"RAM"_s,     u"ATTITUDE"_s, u"NEÓN"_s,
    u"STRATUS"_s,   u"COROLLA"_s, u"CAMRY"_s,  u"HILUX"_s,  u"TACOMA"_s,  u"CIVIC"_s,    u"ACCORD"_s,
    u"CR-V"_s,      u"MAZDA 3"_s, u"CX-5"_s,   u"MEGANE"_s, u"CLIO"_s,    u"RIO"_s,      u"ACCENT"_s};
const QStringList kEngines = {u"1.6L L4"_s, u"1.8L L4"_s, u"2.0L L4"_s, u"2.4L L4"_s,
                              u"3.5L V6"_s, u"4.3L V6"_s, u"5.3L V8"_s, u"5.7L V8"_s};
struct Family {
    QString name, prefix, noun;
};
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
const QStringList kQualifiers = {u"DELANTERA"_s,  u"TRASERA"_s,    u"IZQUIERDA"_s, u"DERECHA"_s,
                                 u"SUPERIOR"_s,   u"INFERIOR"_s,   u"CERÁMICA"_s,  u"SEMIMETÁLICA"_s,
                                 u"REFORZADO"_s,  u"ESTÁNDAR"_s,   u"PREMIUM"_s,   u"CON SENSOR"_s,
                                 u"SIN SENSOR"_s, u"JUEGO"_s,      u"ORIGINAL"_s,  u"HEAVY DUTY"_s,
                                 u"DE GAS"_s,     u"HIDRÁULICO"_s, u"ELÉCTRICA"_s, u"AUTOMÁTICA"_s};
const QStringList kBrands = {u"GONHER"_s, u"BOSCH"_s,   u"MONROE"_s,    u"LUK"_s,  u"SKF"_s,
                             u"TRW"_s,    u"DENSO"_s,   u"NGK"_s,       u"FRAM"_s, u"INTERFIL"_s,
                             u"KYB"_s,    u"GATES"_s,   u"DAYCO"_s,     u"MOOG"_s, u"SYD"_s,
                             u"DORMAN"_s, u"ACDELCO"_s, u"MOTORCRAFT"_s};

std::mt19937 rng(20240601);
int pick(int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(rng);
}
QString digits(int n) {
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(u'0' + pick(10));
    return s;
}
QString expand(const QString& ano) {
    const int first = ano.left(4).toInt();
    int last = ano.right(4).toInt();
    if (ano.right(4) == u"0000"_s)
        last = first + 50;
    QStringList years;
    for (int y = first; y <= last; ++y)
        years << QString::number(y);
    return years.join(u',');
}
QString yearRange() {
    const int first = 1985 + pick(38);
    if (pick(20) == 0)
        return QString::number(first) + u"-0000"_s;
    return QString::number(first) + u'-' + QString::number(std::min(2024, first + pick(12)));
}

struct Catalogue {
    QStringList ids, codes, barcodes;
    QList<std::pair<qint64, qint64>> makeModel; // per model: make, model
    QStringList descriptions;
};

Catalogue load(const QSqlDatabase& db, int products, int applications) {
    Catalogue c;
    vt::db::Transaction tx(db);
    vt::db::Query make(db, u"INSERT INTO tblcat_marcas (Id, Marca) VALUES (:id, :n)"_s);
    for (int i = 0; i < kMakes.size(); ++i)
        make.bind(u"id"_s, qint64(i + 1)).bind(u"n"_s, kMakes[i]).exec();
    vt::db::Query model(db, u"INSERT INTO tblcat_modelos (Id, Marca, Modelo) VALUES (:id, :m, :n)"_s);
    vt::db::Query engine(db, u"INSERT INTO tblcat_motores (Id, Modelo, Motor) VALUES (:id, :m, :n)"_s);
    qint64 modelId = 0, engineId = 0;
    QList<QList<qint64>> enginesOf{{}};
    for (int m = 0; m < kMakes.size(); ++m) {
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
    vt::db::Query product(
        db,
        u"INSERT INTO tblcat_productos (Id, Parte, Familia, Marca, Modelo, Motor, Ano, AnoDesplegado, "
        "Proveedor, CodigoDeBarras, CodigoParte, CodigoOriginal, MarcaProducto, Medidas, Equivalencia, "
        "Bodega_Anaquel, Bodega_Linea, Bodega_Nivel, Existencia, Minimo, Maximo, Costo1, Precio1, Precio2, "
        "Precio3, Precio4, Precio5, Moneda, IVA) VALUES (:id, :parte, :fam, :marca, :modelo, :motor, :ano, "
        ":anod, 1, :cb, :cp, :co, :mp, :med, :eq, :ba, :bl, :bn, :ex, 1, 10, :costo, :p1, :p2, :p3, :p4, "
        ":p5, :moneda, 0)"_s);
    QList<int> counters(kFamilies.size(), 0);
    for (int i = 0; i < products; ++i) {
        const int f = pick(kFamilies.size());
        const QString id = kFamilies[f].prefix + QStringLiteral("%1").arg(counters[f]++, 5, 10, QChar(u'0'));
        const auto [mk, md] = c.makeModel[pick(c.makeModel.size())];
        const QString ano = yearRange();
        const int b = pick(kBrands.size());
        const QString code = kBrands[b].left(3) + u'-' + digits(5) + QChar(u'A' + pick(26));
        const QString barcode = u"750"_s + QString::number(1000000000LL + i);
        const QString parte = describe(f);
        const double cost = 50 + pick(5000) / 3.0;
        product.bind(u"id"_s, id)
            .bind(u"parte"_s, parte)
            .bind(u"fam"_s, qint64(f + 1))
            .bind(u"marca"_s, mk)
            .bind(u"modelo"_s, md)
            .bind(u"motor"_s, enginesOf[md][pick(3)])
            .bind(u"ano"_s, ano)
            .bind(u"anod"_s, expand(ano))
            .bind(u"cb"_s, barcode)
            .bind(u"cp"_s, code)
            .bind(u"co"_s, digits(3) + u'-' + digits(3) + u'-' + digits(3))
            .bind(u"mp"_s, qint64(b + 1))
            .bind(u"med"_s,
                  pick(3) ? QString()
                          : QString::number(10 + pick(90)) + u'x' + QString::number(10 + pick(90)) + u" mm"_s)
            .bind(u"eq"_s, u"EQ-"_s + QString::number(i / 5))
            .bind(u"ba"_s, QString(QChar(u'A' + pick(6))))
            .bind(u"bl"_s, QString::number(1 + pick(20)))
            .bind(u"bn"_s, QString::number(1 + pick(6)))
            .bind(u"ex"_s, double(pick(30)))
            .bind(u"costo"_s, cost)
            .bind(u"p1"_s, cost * 1.3)
            .bind(u"p2"_s, cost * 1.25)
            .bind(u"p3"_s, vt::Money::fromDouble(cost * 1.2))
            .bind(u"p4"_s, vt::Money::fromDouble(cost * 1.15))
            .bind(u"p5"_s, vt::Money::fromDouble(cost * 1.1))
            .bind(u"moneda"_s, pick(15) ? u"Pesos"_s : u"Dólares"_s)
            .exec();
        c.ids << id;
        c.codes << code;
        c.barcodes << barcode;
        c.descriptions << parte;
    }
    vt::db::Query app(db,
                      u"INSERT INTO tblcat_semejantes (Producto, Marca, Modelo, Motor, Ano, AnoDesplegado, "
                      "Parte) VALUES (:p, :marca, :modelo, :motor, :ano, :anod, :parte)"_s);
    for (int i = 0; i < applications; ++i) {
        const int p = pick(products);
        const auto [mk, md] = c.makeModel[pick(c.makeModel.size())];
        const QString ano = yearRange();
        app.bind(u"p"_s, c.ids[p])
            .bind(u"marca"_s, mk)
            .bind(u"modelo"_s, md)
            .bind(u"motor"_s, enginesOf[md][pick(3)])
            .bind(u"ano"_s, ano)
            .bind(u"anod"_s, expand(ano))
            .bind(u"parte"_s, pick(2) ? QString() : c.descriptions[p])
            .exec();
    }
    product.finish();
    app.finish();
    tx.commit();
    return c;
}

// The catalogue of a file built by an earlier run (--reuse).
Catalogue loaded(const QSqlDatabase& db) {
    Catalogue c;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.exec(
        u"SELECT Id, CodigoParte, CodigoDeBarras, Parte FROM tblcat_productos WHERE Id <> '0' ORDER BY rowid"_s);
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

int count(QSqlQuery& q) {
    int n = 0;
    while (q.next())
        ++n;
    return n;
}

struct Case {
    QString name;
    std::function<QSqlQuery(const ProductSearch&, int)> run;
};

double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto option = [&](const QString& name, int fallback) {
        const qsizetype i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : fallback;
    };
    const bool pg = args.contains(u"--postgresql"_s);
    const int products = option(u"--products"_s, 200000);
    const int applications = option(u"--applications"_s, 400000);
    const int runs = option(u"--runs"_s, 31);

    QTemporaryDir dir;
    vt::db::ConnectionSpec spec;
    QString pgName;
    try {
        if (pg) {
            spec.engine = vt::db::Engine::PostgreSQL;
            spec.database = u"postgres"_s;
            pgName = u"vt_bench_"_s + QUuid::createUuid().toString(QUuid::Id128).left(12);
            vt::db::execRaw(vt::db::open(spec, u"admin"_s), u"CREATE DATABASE "_s + pgName);
            vt::db::close(u"admin"_s);
            spec.database = pgName;
        } else {
            const qsizetype f = args.indexOf(u"--sqlite-file"_s);
            spec.sqliteFile = f >= 0 && f + 1 < args.size() ? args[f + 1] : dir.filePath(u"bench.sqlite"_s);
        }
        const bool reuse = !pg && args.contains(u"--reuse"_s) && QFileInfo::exists(spec.sqliteFile);
        if (!reuse) {
            vt::db::InitOptions init;
            init.schemaDir = vt::db::defaultSchemaDir();
            init.adminPassword = u"admin"_s;
            init.loadSatCatalogues = false;
            vt::db::createDatabase(spec, init);
        }
        QSqlDatabase db = vt::db::open(spec, u"bench"_s);
        if (!pg && !reuse) // room for the trigram index while 600,000 rows go in
            vt::db::execRaw(db, u"PRAGMA cache_size = -262144"_s);

        QElapsedTimer t;
        t.start();
        const Catalogue c = reuse ? loaded(db) : load(db, products, applications);
        out << (pg ? "PostgreSQL" : "SQLite") << ": " << (reuse ? "read" : "loaded") << " products and "
            << "further applications in " << t.elapsed() / 1000.0 << " s" << Qt::endl;
        if (!reuse)
            vt::db::execRaw(db, u"ANALYZE"_s);
        if (!pg) // the searches run with the cache every connection has
            vt::db::execRaw(db, u"PRAGMA cache_size = -65536"_s);

        auto at = [&](const QStringList& list, int i) { return list[(i * 7919) % list.size()]; };
        const QList<Case> cases = {
            {u"code, exact (sale screen)"_s,
             [&](const ProductSearch& s, int i) { return s.byCode(at(c.codes, i).toLower(), true); }},
            {u"barcode (sale screen, contains mode)"_s,
             [&](const ProductSearch& s, int i) { return s.byCode(at(c.barcodes, i), false); }},
            {u"internal code prefix (dialog, BAL0123%)"_s,
             [&](const ProductSearch& s, int i) {
                 ProductFilter f;
                 f.codigoInterno = at(c.ids, i).left(7) + u'%';
                 return *s.search(f);
             }},
            {u"part code contains (dialog)"_s,
             [&](const ProductSearch& s, int i) {
                 ProductFilter f;
                 f.codigoParte = at(c.codes, i).mid(4, 5);
                 return *s.search(f);
             }},
            {u"make + model + year (dialog)"_s,
             [&](const ProductSearch& s, int i) {
                 const auto [mk, md] = c.makeModel[(i * 31) % c.makeModel.size()];
                 ProductFilter f;
                 f.marca = mk;
                 f.modelo = md;
                 f.ano = QString::number(1995 + i % 25);
                 return *s.search(f);
             }},
            {u"model + year + description (sale screen)"_s,
             [&](const ProductSearch& s, int i) {
                 VehicleFilter f;
                 f.modelo = c.makeModel[(i * 31) % c.makeModel.size()].second;
                 f.ano = QString::number(95 + i % 5).right(2);
                 f.descripcion = u"bal"_s;
                 return s.byVehicle(f);
             }},
            {u"description words (dialog, 'Parte')"_s,
             [&](const ProductSearch& s, int i) {
                 ProductFilter f;
                 f.parte = kFamilies[i % kFamilies.size()].noun.toLower() + u' ' +
                           kQualifiers[i % kQualifiers.size()].left(5).toLower();
                 return *s.search(f);
             }},
            {u"free words (sale screen)"_s,
             [&](const ProductSearch& s, int i) {
                 return *s.byWords(kFamilies[i % kFamilies.size()].noun.section(u' ', 0, 0) + u' ' +
                                   kQualifiers[(i * 3) % kQualifiers.size()].section(u' ', 0, 0) + u' ' +
                                   kModels[i % kModels.size()] + u" 2010"_s);
             }},
            {u"free words, code fragment (sale screen)"_s,
             [&](const ProductSearch& s, int i) { return *s.byWords(at(c.codes, i).mid(4, 5)); }},
        };

        bool same = true;
        {
            const ProductSearch indexed(db, ProductSearch::Mode::Indexed);
            const ProductSearch plain(db, ProductSearch::Mode::Plain);
            // Each search runs twice over the same inputs: "first" is a search met for
            // the first time since the program started (nothing of it in SQLite's page
            // cache nor in the index statistics kept in memory), "indexed" the same
            // search again, as at a counter where the same words come back all day.
            out << QStringLiteral("%1 %2 %3 %4 %5\n")
                       .arg(u"search"_s, -44)
                       .arg(u"first ms"_s, 9)
                       .arg(u"indexed ms"_s, 11)
                       .arg(u"plain ms"_s, 10)
                       .arg(u"rows"_s, 7);
            const qsizetype only = args.indexOf(u"--only"_s);
            for (const Case& k : cases) {
                if (only >= 0 && only + 1 < args.size() && !k.name.contains(args[only + 1]))
                    continue;
                QList<double> first, fast, slow;
                for (int i = 0; i < runs; ++i) {
                    QElapsedTimer e;
                    e.start();
                    QSqlQuery q = k.run(indexed, i);
                    count(q);
                    first << e.nsecsElapsed() / 1e6;
                }
                qint64 rows = 0;
                for (int i = 0; i < runs; ++i) {
                    QElapsedTimer e;
                    e.start();
                    QSqlQuery q = k.run(indexed, i);
                    rows += count(q);
                    fast << e.nsecsElapsed() / 1e6;
                }
                const int plainRuns = args.contains(u"--no-plain"_s) ? 0 : std::max(3, runs / 6);
                for (int i = 0; i < plainRuns; ++i) {
                    QElapsedTimer e;
                    e.start();
                    QSqlQuery q = k.run(plain, i);
                    const int n = count(q);
                    slow << e.nsecsElapsed() / 1e6;
                    QSqlQuery again = k.run(indexed, i);
                    if (count(again) != n) {
                        same = false;
                        out << "  row counts differ in run " << i << " of " << k.name << "\n";
                    }
                }
                out << QStringLiteral("%1 %2 %3 %4 %5\n")
                           .arg(k.name, -44)
                           .arg(median(first), 9, 'f', 2)
                           .arg(median(fast), 11, 'f', 2)
                           .arg(median(slow), 10, 'f', 2)
                           .arg(double(rows) / runs, 7, 'f', 1);
                out.flush();
            }
        }
        out << (same ? "indexed and plain searches returned the same row counts\n"
                     : "INDEXED AND PLAIN SEARCHES DIFFER\n");
        db = QSqlDatabase();
        vt::db::close(u"bench"_s);
        if (pg && args.contains(u"--keep-database"_s)) {
            out << "kept database " << pgName << "\n";
        } else if (pg) {
            spec.database = u"postgres"_s;
            vt::db::execRaw(vt::db::open(spec, u"admin"_s),
                            u"DROP DATABASE "_s + pgName + u" WITH (FORCE)"_s);
            vt::db::close(u"admin"_s);
        }
        return same ? 0 : 1;
    } catch (const vt::DbError& e) {
        out << "database error: " << e.text() << "\n" << e.statement() << "\n";
        return 2;
    }
}
