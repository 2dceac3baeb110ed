/*
 * Builds a test fixture from a temporary database and installation, writes the database password
 * from PGPASSWORD into the install settings, then starts the program and records whether the start
 * succeeded. Helpers count rows and add users and module grants straight into the database. The
 * destructor drops the program before closing both named connections. when polls a condition on a
 * 10 ms timer and runs a step once it holds.
 */
#pragma once

#include "core/forms/frm_main.h"
#include "core/forms/program.h"
#include "core/install_settings.h"
#include "core/startup.h"
#include "platform/db/query.h"
#include "platform/passwords.h"
#include "tests/support/test_db.h"

#include <QCoreApplication>
#include <QTimer>

#include <functional>
#include <memory>

namespace vt::test {

// A started program (main window made, hidden) on a fresh copy of the store
// database of the engine under test.
struct StartedProgram {
    // Declared first, so it is built before inst, which takes its ini line.
    TempDatabase t;
    TempInstall inst{t.iniLine()};
    std::unique_ptr<core::forms::Program> program = std::make_unique<core::forms::Program>();
    bool started = false;

    StartedProgram() {
        // The password is written before start is called.
        core::InstallSettings(inst.dir())
            .setValue(QStringLiteral("BaseDeDatos/Password"), qEnvironmentVariable("PGPASSWORD"));
        started = program->start();
    }
    ~StartedProgram() {
        // The program is destroyed first, then both connections are closed by name.
        program.reset();
        db::close(core::cnnName());
        db::close(core::cnn2Name());
    }

    int count(const QString& table) const {
        return db::Query(t.db(), QStringLiteral("SELECT count(*) FROM ") + table).scalar().toInt();
    }
    qint64 addUser(const QString& nombre, const QString& login, const QString& password,
                   const QList<int>& modules = {}) const {
        // The password is stored hashed, and the new Id is returned after each module in modules
        // is granted to it.
        const qint64 id =
            db::Query(t.db(), QStringLiteral("INSERT INTO tblcat_usuarios (Nombre, Usuario, Password) "
                                             "VALUES (:n, :u, :p) RETURNING Id"))
                .bind(QStringLiteral("n"), nombre)
                .bind(QStringLiteral("u"), login)
                .bind(QStringLiteral("p"), hashPassword(password))
                .insertReturningId();
        for (int m : modules)
            grant(id, m);
        return id;
    }
    void grant(qint64 user, int module) const {
        db::Query(t.db(), QStringLiteral("INSERT INTO tblrel_permisos (Usuario, Modulo) VALUES (:u, :m)"))
            .bind(QStringLiteral("u"), user)
            .bind(QStringLiteral("m"), module)
            .exec();
    }
};

// Runs `step` once `ready` holds, checking every few milliseconds (for steps
// that must happen inside a modal loop or the main loop).
inline void when(std::function<bool()> ready, std::function<void()> step) {
    // Parented to the application, so an unmet condition leaves the timer running until the
    // application ends.
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, ready = std::move(ready), step = std::move(step)] {
                         if (!ready())
                             return;
                         // Stopping and scheduling deletion before step means step runs once, even
                         // if it opens a modal loop that keeps timer events flowing.
                         timer->stop();
                         timer->deleteLater();
                         step();
                     });
    timer->start();
}

} // namespace vt::test
