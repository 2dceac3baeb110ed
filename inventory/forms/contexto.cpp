#include "inventory/forms/contexto.h"

#include "core/config.h"
#include "core/forms/frm_main.h"
#include "platform/db/query.h"

using namespace Qt::StringLiterals;

namespace inventory::forms {

bool permitido(const QSqlDatabase& db, int usuario, int modulo) {
    vt::db::Query q(db,
                    u"SELECT count(*) FROM tblrel_permisos WHERE Usuario = :usuario AND Modulo = :modulo"_s);
    return q.bind(u"usuario"_s, usuario).bind(u"modulo"_s, modulo).scalar().toLongLong() > 0;
}

Contexto contextoPrincipal() {
    Contexto c;
    if (!FrmMain)
        return c;
    c.db = FrmMain->Cnn;
    c.activado = [](int modulo) { return FrmMain && permitido(FrmMain->Cnn, FrmMain->usuario, modulo); };
    c.impuestosDesdeVentas = FrmMain->ConfImpuestosDesdeVentas;
    c.codigosUnicos = [] {
        return FrmMain && core::readSetting(FrmMain->Cnn, 160, FrmMain->installDir()) == u"0";
    };
    return c;
}

} // namespace inventory::forms
