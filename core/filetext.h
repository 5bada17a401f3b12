#pragma once

#include <QString>

class QXmlStreamReader;

// What a file brings into a message, a question or a log line. A file may hold a name of
// megabytes: a box that shows it whole takes seconds to lay out, a log line that holds it
// buries the rest.
namespace filetext {

// How many characters of a name or a value from a file a message quotes.
constexpr int maxQuoted = 200;

// The longest font family a file may name, for every reader of fonts: the font lookup
// compares the name over and over, and a family of a megabyte held the first paint for
// a minute. Family names run to a few dozen characters. Whatever writes a family keeps to
// it too.
constexpr int maxFontFamily = 256;

// The text as a message quotes it: whole up to maxQuoted characters, else its first
// maxQuoted characters (one fewer where a pair of surrogates would be split) and "…".
QString cut(const QString &text);

// How many characters of a caption from a file a widget paints: a caption of a megabyte
// took seconds at each paint, one of a few thousand characters does not. The bound is the
// display's only; what the caption is used for (a journal entry, a search) takes it whole.
constexpr int maxCaption = 4000;

// The caption as a widget shows it: whole up to maxCaption characters, else cut as cut()
// cuts a quote, at maxCaption.
QString caption(const QString &text);

// The caption of a widget that keeps its text whole and shows caption() of it: the text
// set, and what the widget was given. Where something else sets the widget's text through
// the widget's base class (a clear(), a setNum()), the widget's own text counts again.
class ShownCaption
{
public:
    // Keeps the text and gives what the widget is to show.
    QString set(const QString &text)
    {
        m_whole = text;
        m_shown = caption(text);
        return m_shown;
    }
    // The whole text while the widget shows what set() gave it, else what it shows.
    QString whole(const QString &shown) const { return shown == m_shown ? m_whole : shown; }

private:
    QString m_whole;
    QString m_shown;
};

// Whether a text from a file stands for a whole number that the integer type `type` (a
// QMetaType id) does not hold. Qt converts a text to an integer through 64 bits and cuts
// the result to the type's width, so that "4294967297" became the int 1 without a word: a
// reader then keeps the value and tells, as for a text that does not convert. False for a
// text that is no whole number (the conversion refuses that itself) and for every type that
// is no integer type.
bool outOfIntegerRange(const QString &text, int type);

// Reads a document from its start onto its root element, as readNext() then
// readNextStartElement() do, and answers whether it stands there. A document type that
// declares an entity, or that names an outside part (where undeclared entities would come
// from), is refused: the reader never reads what an entity names, and would give such an
// entity as empty text, unseen. The reader then holds the error, at the line of the
// declaration, with the entity or the part named.
bool readToRootElement(QXmlStreamReader &reader);

// Reads on from the root element's end to the end of the document and answers whether all
// that follows is well-formed: comments and white space may stand there, a second root,
// text or a broken tail may not, and the reader then holds the error. A file and a text on
// the clipboard alike end so.
bool readToDocumentEnd(QXmlStreamReader &reader);

} // namespace filetext
