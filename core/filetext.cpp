/*
 * Bounds and checks what comes from a file. Long texts go through one shared cut that differs only
 * in its bound, and number texts are parsed at 64 bits, then compared with the narrower type's
 * limits. The two XML functions frame a read: the first stops on the root element, the caller
 * consumes it, and the second reads the rest.
 */
#include "core/filetext.h"

#include <QMetaType>
#include <QXmlStreamReader>
#include <limits>

namespace filetext {

namespace {

QString cutAt(const QString &text, int bound)
{
    if (text.size() <= bound)
        return text;
    int kept = bound;
    // With bound 200, a high surrogate at index 199 has its partner at index 200, outside the cut,
    // so 199 characters stay.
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

namespace {

template <typename T>
bool outside(const QString &text)
{
    bool number = false;
    // Asked of the type itself, since the signedness of char depends on the platform.
    if (std::numeric_limits<T>::is_signed) {
        const qlonglong value = text.toLongLong(&number);
        return number && (value < qlonglong(std::numeric_limits<T>::min()) || value > qlonglong(std::numeric_limits<T>::max()));
    }
    // As Qt reads it for an unsigned type: a minus sign is no number there.
    const qulonglong value = text.toULongLong(&number);
    // For ushort, "65536" parses and exceeds 65535, so the answer is true; "-1" does not parse, so
    // it is false.
    return number && value > qulonglong(std::numeric_limits<T>::max());
}

} // namespace

bool outOfIntegerRange(const QString &text, int type)
{
    switch (type) {
    case QMetaType::Int:
        return outside<int>(text);
    case QMetaType::UInt:
        return outside<uint>(text);
    case QMetaType::Long:
        return outside<long>(text);
    case QMetaType::ULong:
        return outside<ulong>(text);
    case QMetaType::Short:
        return outside<short>(text);
    case QMetaType::UShort:
        return outside<ushort>(text);
    case QMetaType::Char:
        return outside<char>(text);
    case QMetaType::SChar:
        return outside<signed char>(text);
    case QMetaType::UChar:
        return outside<uchar>(text);
    default:
        // 64-bit integers: a text past their range does not convert at all.
        return false;
    }
}

bool readToRootElement(QXmlStreamReader &reader)
{
    // Needs a reader not yet advanced, whose first token is the document's start.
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
            // A document type with neither entities nor an outside part passes, and the loop reads
            // on to the root.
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
    // An error also makes atEnd() true, so the loop ends on broken input and hasError() tells the
    // two endings apart.
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

} // namespace filetext
