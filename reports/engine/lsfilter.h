#pragma once

#include <QString>
#include <QVariant>

#include <memory>

class LSClassFactory;
class QObject;
class QXmlStreamReader;
class QXmlStreamWriter;
class WemSystemLogger;

// Writes a tree of template objects (ILSFilterClass) to an XML file and reads it back
// into a root the caller made, creating the children through a class factory. The file
// holds one `object` element per object ("class", "name"), first a `property` element
// per stored property, then the children in the order of ILSFilterClass::child.
//
// A failed load undoes nothing: what was read stays in the root's tree, and the caller
// clears it before the next load.
class LSFilter
{
public:
    LSFilter();
    ~LSFilter();

    // Writes through a temporary file that replaces the old one only when all went well.
    bool save(const QString &fileName, QObject *root);
    // Sets the file's properties on root and adds its children; nothing root held
    // before is removed.
    bool load(const QString &fileName, QObject *root, LSClassFactory *factory);
    // The text of the last failure of any filter; meaningful right after a false result.
    static QString errorString();

    // Where warnings of a load go (a property the object lacks); none by default.
    void setLogger(WemSystemLogger *logger) { m_logger = logger; }

    // How deep object elements may nest, the root counted as 1. The reader recurses once
    // per level: far deeper than any report, and far below what the stack holds.
    static constexpr int maxObjectNesting = 1000;

private:
    bool writeObject(QObject *obj);
    void writeProperties(QObject *obj);
    void writeTextElement(const QString &name, const QString &text);

    // Reads the object element at which the reader stands into obj, at nesting depth.
    bool readObject(QObject *obj, int depth);
    bool readProperty(QObject *obj);
    // The next sub-element of a value element: its name and text; false at the value
    // element's end tag.
    bool readSubElement(QString &name, QString &value);
    // The texts of a value's two sub-elements of those names; a missing one stays null.
    void readPair(const QString &firstName, const QString &secondName, QString &first, QString &second);
    QVariant readSize();
    QVariant readSizeF();
    QVariant readPoint();
    QVariant readPointF();
    // A family longer than filetext::maxFontFamily is left out and logged, naming obj's
    // property; the rest of the font is kept.
    QVariant readFont(QObject *obj, const char *propertyName);
    // The structure failure, with where the reader stands.
    void structureError();
    // The failure at an object element deeper than maxObjectNesting.
    void nestingError();
    // "file, line n, column m" of where the reader stands, for the log.
    QString position() const;

    void logWarning(const QString &message);
    void logError(const QString &message);
    void log(const QString &message, int level);

    std::unique_ptr<QXmlStreamWriter> m_writer;
    std::unique_ptr<QXmlStreamReader> m_reader;
    LSClassFactory *m_factory = nullptr;
    QString m_fileName;
    WemSystemLogger *m_logger = nullptr;
};
