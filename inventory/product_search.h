#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace inventory {

// The boxes of the product search dialog. A text counts as filled when it is not
// empty (no trimming); % and _ typed in a box act as wild cards.
struct ProductFilter {
    std::optional<qint64> marca;   // make Id
    std::optional<qint64> modelo;  // model Id
    std::optional<qint64> familia; // family Id
    QString ano;
    QString parte;
    QString codigoInterno; // matched as typed: the user adds wild cards himself
    QString codigoParte;
    QString marcaProducto;
    QString bodega;  // Bodega_Anaquel
    QString pasillo; // Bodega_Linea
    QString nivel;   // Bodega_Nivel

    bool isEmpty() const;
};

// The sale screen's search by vehicle application.
struct VehicleFilter {
    std::optional<qint64> modelo;
    std::optional<qint64> motor;
    std::optional<qint64> familia;
    QString ano;         // the year box as typed (see yearOfBox)
    QString descripcion; // contained in the description or the sizes
};

// The catalogue searches shared by the product search dialog and the sale screen.
// Each runs over the product views and returns the active query, positioned
// before its first row. Every value is bound. In the Indexed mode (the normal one)
// each condition gets a companion that an index answers (trigram or code index);
// the Plain mode runs the bare conditions and exists to prove both give the same rows.
class ProductSearch {
public:
    enum class Mode { Indexed, Plain };

    explicit ProductSearch(const QSqlDatabase& db, Mode mode = Mode::Indexed);

    // The dialog's search: the rows of view_partes2 (columns: searchColumns(), the
    // last two `clave` and `aplicacion`, which with parte tell the rows apart), from the three
    // view_busca_* views. Ordered by parte; when "Código Interno" or "Código de
    // Parte/Proveedor" is filled that box alone decides (the part code over the
    // internal code) and the rows come by code. The statement's order gives every
    // row one place. Paged, it is read a page at a time by vt::db::ModeloPaginado,
    // which appends LIMIT :vt_limite OFFSET :vt_desde and binds both (each view is
    // read up to :vt_limite + :vt_desde rows); otherwise it is the whole list.
    // Nothing when no filter is set.
    struct Statement {
        QString sql;
        QVariantMap values; // by parameter name, without the colon
    };
    std::optional<Statement> searchStatement(const ProductFilter& filter, bool paged = true) const;
    // The same statement run whole.
    std::optional<QSqlQuery> search(const ProductFilter& filter) const;
    static const QStringList& searchColumns();

    // The sale screen's searches: every column of the view plus Ubi (the location
    // joined with '-') and MarcaProd (the part brand's name).
    // By code over view_partes3: exact = barcode, part code, original code or Id
    // equal to the text; otherwise the barcode equal, the part or original code
    // containing it, or the Id matching it as a pattern.
    QSqlQuery byCode(const QString& text, bool exact) const;
    // Free words over view_partes2 (see freeWords); nothing when the text is blank.
    std::optional<QSqlQuery> byWords(const QString& text) const;
    // By vehicle application over view_partes2, ordered by parte.
    QSqlQuery byVehicle(const VehicleFilter& filter) const;
    // The same three searches as statements read a page at a time by
    // vt::db::ModeloPaginado (LIMIT :vt_limite OFFSET :vt_desde appended, both bound),
    // each with an order that gives every row one place: the code search by id;
    // the free words by product and application (the columns clave and aplicacion
    // follow the view's own), the vehicle search by parte, then the same. Each
    // part of the rows is read only up to the rows a page needs.
    Statement byCodeStatement(const QString& text, bool exact) const;
    std::optional<Statement> byWordsStatement(const QString& text) const;
    Statement byVehicleStatement(const VehicleFilter& filter) const;

    // The words of the free-word box: apostrophes become hyphens, the trimmed text
    // is split at each single space (two spaces give an empty word), first nine only.
    static QStringList freeWords(const QString& text);
    // The year of the sale screen's year box: two characters n give 2000 + n when
    // n <= 30, else 1900 + n; four characters as typed; anything else no year.
    // Throws vt::BusinessError when two characters are not a number.
    static QString yearOfBox(const QString& text);

private:
    QSqlDatabase m_db;
    Mode m_mode;
};

} // namespace inventory
