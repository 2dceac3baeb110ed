// Builds and seals invoices and compares the rate with the openssl command.
//   bench_sealing [folder]
// With a folder, also writes one sample invoice (cfdi33.xml, cfdi33.txt) and one
// payment complement (pagos10.xml, pagos10.txt) there, sealed with the
// authority's public test certificate.

#include "invoicing/comprobantes.h"
#include "platform/clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace vt::invoicing;
using vt::Money;

namespace {

// The folder of the public test key and certificate; file names are appended to it.
const QString Sat = QStringLiteral(VORLIM_SOURCE_DIR "/tests/data/sat/csd/");
// The public test key's password; test material only.
const QString ClaveDePrueba = u"12345678a"_s;

const Emisor emisor{u"EKU9003173C9"_s, u"ESCUELA KEMPER URGATE"_s, u"601 General de Ley Personas Morales"_s,
                    u"42501"_s};

// Each amount string is parsed as Money and the result dereferenced unchecked, so every string
// passed must be a valid amount.
LineaNota linea(const char* precio, const char* sinIva, double cantidad, const char* iva,
                const QString& nombre, const QString& clave, const QString& unidad,
                const QString& unidadNombre, qint64 id) {
    LineaNota l;
    l.precio = *Money::parse(QString::fromLatin1(precio));
    l.precioSinIva = *Money::parse(QString::fromLatin1(sinIva));
    l.cantidad = cantidad;
    l.totalIva = *Money::parse(QString::fromLatin1(iva));
    l.nombre = nombre;
    l.claveSat = clave;
    l.unidadSat = unidad;
    l.unidadNombre = unidadNombre;
    l.idLinea = id;
    return l;
}

// Builds an invoice with a single note holding `conceptos` lines of 200 plus 32 VAT. Quantities
// cycle 1, 1.5, 2 through (i % 3) * 0.5, and line ids start at 1000. The date is the current
// clock, so the XML and seal differ from run to run.
Factura33 factura(int conceptos, qint64 folio) {
    Factura33 f;
    f.emisor = emisor;
    f.rfcReceptor = u"XAXX010101000"_s;
    f.nombreReceptor = u"Refaccionaria Peñón del Río"_s;
    f.usoCfdi = u"G03 Gastos en general"_s;
    f.serie = u"A"_s;
    f.folio = folio;
    f.fecha = vt::clock::now();
    f.impuestos = {16, true, false, false};
    f.formasDePago = {u"Efectivo"_s};
    NotaFactura n{1, false, {}};
    for (int i = 0; i < conceptos; ++i)
        n.lineas.append(linea("232", "200", 1 + (i % 3) * 0.5, "32",
                              u"Balatas cerámicas delanteras Nº %1"_s.arg(i), u"25174800"_s, u"H87"_s,
                              u"Pieza"_s, 1000 + i));
    f.notas = {n};
    return f;
}

// Starts from an invoice with no lines, then replaces its notes with two. The VAT passed is the
// line's total, for example 2 × 32 = 64 and 3.5 × 16 = 56. The last line carries no VAT and empty
// product and unit keys.
Factura33 facturaDeMuestra() {
    Factura33 f = factura(0, 27);
    f.notas = {NotaFactura{101,
                           false,
                           {linea("232", "200", 2, "64", u"Balatas cerámicas delanteras, Tsuru III"_s,
                                  u"25174800"_s, u"H87"_s, u"Pieza"_s, 5001),
                            linea("116", "100", 3.5, "56", u"Aceite sintético 5W-30 (litro)"_s, u"15121500"_s,
                                  u"LTR"_s, u"Litro"_s, 5002),
                            linea("58", "50", 1, "8", u"Bujía de iridio — juego"_s, u"25172504"_s, u"XKI"_s,
                                  u"Kit"_s, 5003)}},
               NotaFactura{102,
                           false,
                           {linea("35", "35", 1, "0", u"Guía de mantenimiento (exenta)"_s, QString(),
                                  QString(), QString(), 5004)}}};
    return f;
}

// The payment is dated a day before issue. Its 1500.50 equals what the two documents receive, 1000
// + 500.50, and in each entry the first amount less the second gives the third: 2000 − 1000 = 1000
// and 500.50 − 500.50 = 0.
ComplementoPago10 pagoDeMuestra() {
    ComplementoPago10 p;
    p.emisor = emisor;
    p.rfcReceptor = u"XAXX010101000"_s;
    p.nombreReceptor = u"Refaccionaria Peñón del Río"_s;
    p.folio = u"12P"_s;
    p.fecha = vt::clock::now();
    p.fechaPago = p.fecha.addDays(-1);
    p.formaDePago = u"03-Transferencia electrónica de fondos"_s;
    p.monto = *Money::parse(u"1500.50"_s);
    p.documentos = {{u"0b5ad6f9-8a8c-4cbe-9b3f-2a6f9d3e1c11"_s, u"A"_s, u"27"_s, 2, *Money::parse(u"2000"_s),
                     *Money::parse(u"1000"_s), *Money::parse(u"1000"_s)},
                    {u"6f1c2e07-1a3b-4c5d-8e9f-001122334455"_s, QString(), u"31"_s, 1,
                     *Money::parse(u"500.50"_s), *Money::parse(u"500.50"_s), Money()}};
    return p;
}

// True only when the file opens and every byte is written; an existing file is overwritten.
bool escribe(const QString& ruta, const QByteArray& datos) {
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly) && f.write(datos) == datos.size();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);

    // The private key and certificate are loaded once and reused by every build below.
    TOpenSSL sellador;
    sellador.AsignarLlavePrivada(Sat + u"EKU9003173C9.key"_s, ClaveDePrueba);
    const CertificadoEmisor cert = CertificadoEmisor::leer(Sat + u"EKU9003173C9.cer"_s);

    // One invoice of 100 concepts, built and sealed.
    {
        const Factura33 f = factura(100, 1);
        // The same invoice is sealed 200 times; time and XML size are printed as averages per
        // build.
        constexpr int veces = 200;
        QElapsedTimer t;
        t.start();
        qsizetype bytes = 0;
        for (int i = 0; i < veces; ++i)
            bytes += construirCfdi33(f, cert, sellador).xml.size();
        out << "100-concept invoice, built and sealed: " << double(t.nsecsElapsed()) / veces / 1e6 << " ms ("
            << bytes / veces << " bytes of XML)\n";
    }

    // 1,000 invoices of 10 concepts.
    constexpr int facturas = 1000;
    // Original strings and seals are kept by index, so string i can be checked against seal i
    // below.
    QStringList cadenas;
    QStringList sellos;
    {
        // The inputs are built before the timer starts, so only building and sealing are timed.
        QList<Factura33> entradas;
        for (int i = 0; i < facturas; ++i)
            entradas.append(factura(10, 1 + i));
        QElapsedTimer t;
        t.start();
        for (const Factura33& f : std::as_const(entradas)) {
            DocumentoSellado d = construirCfdi33(f, cert, sellador);
            cadenas.append(std::move(d.cadenaOriginal));
            sellos.append(std::move(d.sello));
        }
        const double s = double(t.nsecsElapsed()) / 1e9;
        out << facturas << " invoices of 10 concepts built and sealed in " << s << " s: " << facturas / s
            << " invoices/s\n";
    }

    // The same original strings through the openssl command, one process each.
    QTemporaryDir dir;
    // Converts the DER key to PEM for `openssl dgst`. The password reaches openssl through the
    // environment variable named after `env:`.
    QProcess conv;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"VORLIM_BENCH_PASS"_s, ClaveDePrueba);
    conv.setProcessEnvironment(env);
    conv.start(u"openssl"_s,
               {u"pkcs8"_s, u"-inform"_s, u"DER"_s, u"-in"_s, Sat + u"EKU9003173C9.key"_s, u"-passin"_s,
                u"env:VORLIM_BENCH_PASS"_s, u"-out"_s, dir.filePath(u"llave.pem"_s)});
    if (!conv.waitForFinished() || conv.exitCode() != 0) {
        out << "openssl could not convert the test key\n";
        return 1;
    }
    // The strings are written before timing starts; write failures are not checked here.
    for (int i = 0; i < facturas; ++i)
        escribe(dir.filePath(u"c%1.txt"_s.arg(i)), cadenas.at(i).toUtf8());
    int distintos = 0;
    QElapsedTimer t;
    t.start();
    // One openssl process runs per string, so process startup is part of the time. A seal counts
    // as equal only when the Base64 of openssl's signature matches the stored seal exactly.
    for (int i = 0; i < facturas; ++i) {
        QProcess p;
        p.start(u"openssl"_s, {u"dgst"_s, u"-sha256"_s, u"-sign"_s, dir.filePath(u"llave.pem"_s),
                               dir.filePath(u"c%1.txt"_s.arg(i))});
        p.waitForFinished();
        if (QString::fromLatin1(p.readAllStandardOutput().toBase64()) != sellos.at(i))
            ++distintos;
    }
    const double s = double(t.nsecsElapsed()) / 1e9;
    out << "openssl dgst -sha256 -sign on the same strings: " << s << " s: " << facturas / s
        << " invoices/s; seals that differ: " << distintos << "\n";

    // With a folder given, the exit status reflects only writing the samples, not whether seals
    // differed.
    if (argc > 1) {
        const QDir destino(QString::fromLocal8Bit(argv[1]));
        if (!destino.exists() && !QDir().mkpath(destino.path())) {
            out << "cannot create " << destino.path() << "\n";
            return 1;
        }
        const DocumentoSellado f = construirCfdi33(facturaDeMuestra(), cert, sellador);
        const DocumentoSellado p = construirPagos10(pagoDeMuestra(), cert, sellador);
        const bool ok = escribe(destino.filePath(u"cfdi33.xml"_s), f.xml) &&
                        escribe(destino.filePath(u"cfdi33.txt"_s), f.cadenaOriginal.toUtf8()) &&
                        escribe(destino.filePath(u"pagos10.xml"_s), p.xml) &&
                        escribe(destino.filePath(u"pagos10.txt"_s), p.cadenaOriginal.toUtf8());
        out << (ok ? "samples written to " : "could not write the samples to ") << destino.path() << "\n";
        return ok ? 0 : 1;
    }
    // Exits 1 when any openssl signature differed from the library's seal.
    return distintos == 0 ? 0 : 1;
}
