/*
 * Builds an XML element tree whose attributes keep the order they were set in, and writes it as
 * one line through QXmlStreamWriter. Callers make a root, chain atributo() calls and add children
 * with hijo(); documento() then walks the tree with escribir.
 */
#include "invoicing/xml_ordenado.h"

#include "platform/errors.h"

#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

namespace vt::invoicing {
namespace {

// A childless element is written self-closing; the same child count decides, after the children,
// whether an end tag is written.
void escribir(QXmlStreamWriter& w, const XmlElemento& e) {
    if (e.cuantosHijos() == 0)
        w.writeEmptyElement(e.nombre());
    else
        w.writeStartElement(e.nombre());
    for (const auto& [nombre, valor] : e.atributos())
        w.writeAttribute(nombre, valor);
    for (qsizetype i = 0; i < e.cuantosHijos(); ++i)
        escribir(w, e.hijoEn(i));
    if (e.cuantosHijos() != 0)
        w.writeEndElement();
}

} // namespace

XmlElemento::XmlElemento(QString nombre)
    : m_nombre(std::move(nombre)) {}

// Setting "b", then "a", then "b" again leaves the order b, a with b's newer value; the scan keeps
// names unique.
XmlElemento& XmlElemento::atributo(const QString& nombre, const QString& valor) {
    for (auto& a : m_atributos) {
        if (a.first == nombre) {
            a.second = valor;
            return *this;
        }
    }
    m_atributos.append({nombre, valor});
    return *this;
}

QString XmlElemento::valor(const QString& nombre) const {
    for (const auto& a : m_atributos) {
        if (a.first == nombre)
            return a.second;
    }
    return {};
}

XmlElemento& XmlElemento::hijo(const QString& nombre) {
    m_hijos.push_back(std::make_unique<XmlElemento>(nombre));
    // Each child is held by a unique_ptr, so later appends move only pointers and the returned
    // reference stays valid.
    return *m_hijos.back();
}

QByteArray XmlElemento::documento() const {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(false);
    w.writeStartDocument();
    escribir(w, *this);
    w.writeEndDocument();
    // The writer leaves out what XML cannot carry: such a document would not be
    // the one its original string describes.
    if (w.hasError())
        throw vt::BusinessError(u"El comprobante contiene un texto que no se puede escribir en XML "
                                u"(un carácter invisible o inválido); no se selló."_s);
    return out;
}

} // namespace vt::invoicing
