#include "core/filetext.h"

#include <QXmlStreamReader>

namespace filetext {

namespace {

QString cutAt(const QString &text, int bound)
{
    if (text.size() <= bound)
        return text;
    int kept = bound;
    if (text.at(kept - 1).isHighSurrogate())
        --kept;
    return text.left(kept) + QChar(0x2026);
}

} // namespace

QString cut(const QString &text)
{
    return cutAt(text, maxQuoted);
}

QString caption(const QString &text)
{
    return cutAt(text, maxCaption);
}

bool readToRootElement(QXmlStreamReader &reader)
{
    if (reader.readNext() != QXmlStreamReader::StartDocument)
        return false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            return true;
        case QXmlStreamReader::DTD: {
            const QXmlStreamEntityDeclarations entities = reader.entityDeclarations();
            if (!entities.isEmpty()) {
                reader.raiseError(QStringLiteral("The document type declares the entity \"%1\"; entities are not read.")
                                      .arg(cut(entities.first().name().toString())));
                return false;
            }
            if (!reader.dtdSystemId().isEmpty() || !reader.dtdPublicId().isEmpty()) {
                reader.raiseError(QStringLiteral("The document type names the outside part \"%1\"; it is not read.")
                                      .arg(cut(reader.dtdSystemId().toString())));
                return false;
            }
            break;
        }
        default:
            break;
        }
    }
    return false;
}

bool readToDocumentEnd(QXmlStreamReader &reader)
{
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

} // namespace filetext
