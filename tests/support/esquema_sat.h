#pragma once

// The tax authority's XML schemas, read from the copies in tests/data/sat beside
// their offline catalog (never from the network), and a document checked against
// one of them. Header only: the tests that use it link libxml2 themselves.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlschemas.h>

namespace vt::test {

class EsquemaSat {
public:
    EsquemaSat() = default;
    EsquemaSat(const EsquemaSat&) = delete;
    EsquemaSat& operator=(const EsquemaSat&) = delete;
    ~EsquemaSat() { xmlSchemaFree(m_esquema); }

    // Loads `xsd` (a path under the folder of the SAT's copies); false when the
    // catalog or the schema cannot be read.
    bool cargar(const QString& carpetaSat, const QString& xsd) {
        xmlInitParser();
        xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
        if (xmlLoadCatalog(QFile::encodeName(carpetaSat + QStringLiteral("catalog.xml")).constData()) != 0)
            return false;
        xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(QFile::encodeName(carpetaSat + xsd).constData());
        if (!pc)
            return false;
        xmlSchemaFree(m_esquema);
        m_esquema = xmlSchemaParse(pc);
        xmlSchemaFreeParserCtxt(pc);
        return m_esquema != nullptr;
    }

    // What the schema finds wrong in `xml`; empty when the document is valid.
    QString validar(const QByteArray& xml) const {
        xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), "cfdi.xml", nullptr, XML_PARSE_NONET);
        if (!doc)
            return QStringLiteral("not well-formed");
        QString errores;
        xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(m_esquema);
        xmlSchemaSetValidStructuredErrors(vc, reinterpret_cast<xmlStructuredErrorFunc>(&junta), &errores);
        const int r = xmlSchemaValidateDoc(vc, doc);
        xmlSchemaFreeValidCtxt(vc);
        xmlFreeDoc(doc);
        if (r != 0 && errores.isEmpty())
            errores = QStringLiteral("invalid");
        return errores;
    }

private:
    static void junta(void* ctx, const xmlError* e) {
        *static_cast<QString*>(ctx) += QString::fromUtf8(e->message).trimmed() + QStringLiteral("; ");
    }

    xmlSchemaPtr m_esquema = nullptr;
};

} // namespace vt::test
