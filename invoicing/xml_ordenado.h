#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace vt::invoicing {

// An XML element whose attributes keep the order they were set in; the tax
// documents fix that order. Names are written as given, prefix included
// ("cfdi:Concepto", "xmlns:cfdi"), so namespace declarations are plain attributes.
class XmlElemento {
public:
    explicit XmlElemento(QString nombre);

    const QString& nombre() const { return m_nombre; }

    // Sets the attribute; a new one goes last, an existing one keeps its place.
    XmlElemento& atributo(const QString& nombre, const QString& valor);
    // The attribute's value, or a null text when it is not set.
    QString valor(const QString& nombre) const;
    const QList<std::pair<QString, QString>>& atributos() const { return m_atributos; }

    // Appends a child and returns it; the reference stays valid while this element lives.
    XmlElemento& hijo(const QString& nombre);
    qsizetype cuantosHijos() const { return qsizetype(m_hijos.size()); }
    const XmlElemento& hijoEn(qsizetype i) const { return *m_hijos[size_t(i)]; }

    // The whole document: declaration (version 1.0, UTF-8) and this element, on one line.
    // Throws vt::BusinessError when a text cannot be written as it is.
    QByteArray documento() const;

private:
    QString m_nombre;
    QList<std::pair<QString, QString>> m_atributos;
    std::vector<std::unique_ptr<XmlElemento>> m_hijos;
};

} // namespace vt::invoicing
