#pragma once

#include "installer/installation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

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
        put(QStringLiteral("SetupFiles/Vorlim.ini"), "[BaseDeDatos]\nPassword=qid507\n");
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
    static mode_t mode(const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
    }
};

// What a desktop shortcut starts, read as a desktop environment reads it.
struct Shortcut {
    QStringList exec; // the program and its arguments
    QString path;     // the working folder
};

namespace shortcut_detail {
// A string value: \s \n \t \r and \\ stand for a blank, a new line, a tab, a
// carriage return and a backslash.
inline QString unescape(const QString& v) {
    QString out;
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (v[i] != u'\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        const QChar c = v[++i];
        out += c == u's'   ? QChar(u' ')
               : c == u'n' ? QChar(u'\n')
               : c == u't' ? QChar(u'\t')
               : c == u'r' ? QChar(u'\r')
                           : c;
    }
    return out;
}
// Exec: arguments split at blanks; inside double quotes a backslash escapes
// " ` $ and \; %% is a percent sign.
inline QStringList splitExec(const QString& line) {
    QStringList args;
    QString cur;
    bool inArg = false;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'\\' && i + 1 < line.size())
                cur += line[++i];
            else if (c == u'"')
                quoted = false;
            else
                cur += c;
        } else if (c == u' ') {
            if (inArg)
                args << cur;
            cur.clear();
            inArg = false;
        } else if (c == u'"') {
            quoted = inArg = true;
        } else {
            cur += c;
            inArg = true;
        }
    }
    if (inArg)
        args << cur;
    for (QString& a : args)
        a.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return args;
}
} // namespace shortcut_detail

inline Shortcut readShortcut(const QString& file) {
    Shortcut s;
    bool inEntry = false;
    for (const QByteArray& raw : PackageFixture::read(file).split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.startsWith(u'['))
            inEntry = line == u"[Desktop Entry]";
        else if (inEntry && line.startsWith(u"Exec="))
            s.exec = shortcut_detail::splitExec(shortcut_detail::unescape(line.mid(5)));
        else if (inEntry && line.startsWith(u"Path="))
            s.path = shortcut_detail::unescape(line.mid(5));
    }
    return s;
}
