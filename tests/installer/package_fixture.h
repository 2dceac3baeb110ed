#pragma once

#include "installer/installation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// A small installation package, an installation folder and a desktop, all in
// one temporary folder.
struct PackageFixture {
    QTemporaryDir tmp;
    installer::Layout layout;

    PackageFixture() {
        QVERIFY(tmp.isValid());
        layout = {tmp.filePath(QStringLiteral("paquete")), tmp.filePath(QStringLiteral("Vorlim_Tamberio_2")),
                  tmp.filePath(QStringLiteral("Escritorio"))};
        put(QStringLiteral("trashdll.dll"), "base vacia");
        put(QStringLiteral("SetupFiles/Vorlim_Tamberio_2"), "programa");
        QFile::setPermissions(pkg(QStringLiteral("SetupFiles/Vorlim_Tamberio_2")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        put(QStringLiteral("SetupFiles/BaseDeDatos.ini"), "/ruta/Db\r\n");
        put(QStringLiteral("SetupFiles/Vorlim.ini"), "[BaseDeDatos]\nPassword=qid507\n");
        put(QStringLiteral("SetupFiles/Vorlim Tamberio 2.desktop"), "[Desktop Entry]\n");
        for (const char* t : {"NotaPI.vtr", "CFDi33.vtr", "CorteDeCaja.vtr"})
            put(QStringLiteral("SetupFiles/Reportes/") + QLatin1StringView(t), t);
    }

    QString pkg(const QString& rel) const { return QDir(layout.packageDir).filePath(rel); }
    QString inst(const QString& rel) const { return QDir(layout.installDir).filePath(rel); }
    QString desk(const QString& rel) const { return QDir(layout.desktopDir).filePath(rel); }

    void put(const QString& rel, const QByteArray& data) const { write(pkg(rel), data); }

    static void write(const QString& path, const QByteArray& data) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};
