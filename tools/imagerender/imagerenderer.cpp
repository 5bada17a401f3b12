/*
 * Turns SVG sources into bitmaps with a key colour for background, passes other SVGs through
 * unchanged, and can draw a sheet of all it wrote. load() finds the sources and the machines'
 * states and has to come before render(), which writes the files and lists them in m_outputs;
 * writeSheet() reads those files back. Each bitmap goes through prepareSvg(), which fills in a
 * state's values and drops the background element, then renderKeyed() and writeImage(). A failure
 * comes back as false, with its text left in m_error by fail().
 */
#include "tools/imagerender/imagerenderer.h"

#include "core/regularfile.h"
#include "core/wholefile.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QSvgRenderer>

namespace {

// The id of the background element that prepareSvg() demands in a source, checks and takes out.
const QString keyElementId = QStringLiteral("key");

// "@state-dark@" in an attribute of a machine template.
const QRegularExpression &placeholderPattern()
{
    static const QRegularExpression pattern(QStringLiteral("@([A-Za-z0-9_-]+)@"));
    return pattern;
}

// Replaces every placeholder of text by its colour; false with the name of the first
// placeholder that has no colour.
bool fillPlaceholders(const QString &text, const QHash<QString, QString> &colours, QString *filled,
                      QString *unknown)
{
    // Copies the text between the matches and puts the values in their places. For "x@dark@y" the
    // match covers 1 to 7: "x" is copied, then the colour, done becomes 7, and the rest, "y",
    // follows after the loop. Inserted values are not searched again.
    QString result;
    int done = 0;
    QRegularExpressionMatchIterator it = placeholderPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const auto colour = colours.constFind(match.captured(1));
        if (colour == colours.constEnd()) {
            *unknown = match.captured(1);
            return false;
        }
        result += text.midRef(done, match.capturedStart() - done);
        result += *colour;
        done = match.capturedEnd();
    }
    result += text.midRef(done);
    *filled = result;
    return true;
}

// A whole number of pixels: "160" or "160px".
int pixelLength(QString text)
{
    // Anything else, such as "12.5", "100%" or no attribute at all, gives 0, which prepareSvg()
    // refuses as a size.
    if (text.endsWith(QLatin1String("px")))
        text.chop(2);
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

// Sorted by name, so that the order of the outputs, and with it the sheet, does not depend on the
// file system. A missing folder gives an empty list, which is why load() complains only when all
// four are empty.
QStringList svgFiles(const QDir &dir, const QString &subFolder)
{
    QStringList files;
    const QDir sub(dir.filePath(subFolder));
    for (const QString &name : sub.entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name))
        files << sub.filePath(name);
    return files;
}

} // namespace

QColor ImageRenderer::keyColour()
{
    return QColor(0, 128, 128);
}

// Const, so that writeImage() and writeSheet() can report through it as well. It returns false so
// that callers can end with "return fail(...)".
bool ImageRenderer::fail(const QString &error) const
{
    m_error = error;
    return false;
}

bool ImageRenderer::load(const QString &sourceDir)
{
    m_states.clear();
    m_outputs.clear();
    const QDir dir(sourceDir);
    if (sourceDir.isEmpty() || !dir.exists())
        return fail(QStringLiteral("source folder \"%1\" not found").arg(sourceDir));
    m_sourceDir = dir.absolutePath();
    m_machines = svgFiles(dir, QStringLiteral("machines"));
    m_pictures = svgFiles(dir, QStringLiteral("pictures"));
    m_sets = svgFiles(dir, QStringLiteral("sets"));
    m_svgs = svgFiles(dir, QStringLiteral("svg"));
    if (m_machines.isEmpty() && m_pictures.isEmpty() && m_sets.isEmpty() && m_svgs.isEmpty())
        return fail(QStringLiteral("no SVG sources in \"%1\" (machines/, pictures/, sets/, svg/)").arg(sourceDir));
    // The states in states.json serve the machines alone, so the file is needed only when there
    // are some. Each set has a file of its own, which render() reads.
    if (!m_machines.isEmpty() && !loadStates(dir.filePath(QStringLiteral("states.json")), 1, false, &m_states))
        return false;
    return true;
}

// Reads a "states" array for the machines (numbers from 1, colours only) or for a set (numbers
// from 0, other attributes too). States are appended one by one, so after a failure the list may
// hold those before the faulty one.
bool ImageRenderer::loadStates(const QString &fileName, int lowestNumber, bool withAttributes,
                               QList<State> *loaded)
{
    QByteArray data;
    if (!readSource(fileName, &data))
        return false;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (document.isNull())
        return fail(QStringLiteral("%1: %2 at offset %3")
                        .arg(fileName, parseError.errorString()).arg(parseError.offset));
    const QJsonArray states = document.object().value(QStringLiteral("states")).toArray();
    if (states.isEmpty())
        return fail(QStringLiteral("%1: no \"states\"").arg(fileName));
    QSet<int> numbers;
    for (const QJsonValue &value : states) {
        const QJsonObject object = value.toObject();
        State state;
        state.number = object.value(QStringLiteral("number")).toInt();
        state.meaning = object.value(QStringLiteral("meaning")).toString();
        // A missing number reads as 0, which a set would accept, so the type is tested too.
        // Numbers must differ because renderState() builds the file name from them: a second state
        // 3 would overwrite the first one's bitmap.
        if (!object.value(QStringLiteral("number")).isDouble() || state.number < lowestNumber
            || numbers.contains(state.number))
            return fail(QStringLiteral("%1: a state needs a \"number\" of its own, %2 or more")
                            .arg(fileName).arg(lowestNumber));
        numbers.insert(state.number);
        const QJsonObject colours = object.value(QStringLiteral("colours")).toObject();
        for (auto it = colours.begin(); it != colours.end(); ++it) {
            const QString colour = it.value().toString();
            if (!QColor::isValidColor(colour))
                return fail(QStringLiteral("%1: state %2: \"%3\" is not a colour")
                                .arg(fileName).arg(state.number).arg(colour));
            // The key colour inside a machine would punch a hole into it.
            if (QColor(colour) == keyColour())
                return fail(QStringLiteral("%1: state %2: \"%3\" is the key colour")
                                .arg(fileName).arg(state.number).arg(it.key()));
            state.colours.insert(it.key(), colour);
        }
        const QJsonObject attributes = object.value(QStringLiteral("attributes")).toObject();
        if (!attributes.isEmpty() && !withAttributes)
            return fail(QStringLiteral("%1: state %2: only the sets take \"attributes\"").arg(fileName).arg(state.number));
        // Attributes go into the same map as the colours, so that fillPlaceholders() treats both
        // alike. A name in both would silently replace the colour, hence the refusal. Their values
        // are taken as they are, without the colour checks above.
        for (auto it = attributes.begin(); it != attributes.end(); ++it) {
            if (state.colours.contains(it.key()))
                return fail(QStringLiteral("%1: state %2: \"%3\" is a colour and an attribute")
                                .arg(fileName).arg(state.number).arg(it.key()));
            state.colours.insert(it.key(), it.value().toString());
        }
        loaded->append(state);
    }
    return true;
}

bool ImageRenderer::readSource(const QString &fileName, QByteArray *data)
{
    const QString refused = regularfile::refusal(fileName);
    if (!refused.isEmpty())
        return fail(QStringLiteral("cannot read %1: %2").arg(fileName, refused));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(fileName, file.errorString()));
    *data = file.readAll();
    // readAll() returns what it got before a read error and gives no sign of it; only error()
    // tells a cut-off file from a whole one.
    if (file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("cannot read %1: %2").arg(fileName, file.errorString()));
    return true;
}

// Makes the SVG of one state from a template. The size is read from the root before any
// placeholder is filled, so width and height have to be written out in the source: "@w@" would
// count as 0 and be refused.
bool ImageRenderer::prepareSvg(const QString &sourceFile, const QByteArray &source,
                               const QHash<QString, QString> &colours, QByteArray *svg, QSize *size)
{
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(source, false, &message, &line, &column))
        return fail(QStringLiteral("%1:%2:%3: %4").arg(sourceFile).arg(line).arg(column).arg(message));
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("svg"))
        return fail(QStringLiteral("%1: the document is not an <svg>").arg(sourceFile));
    *size = QSize(pixelLength(root.attribute(QStringLiteral("width"))),
                  pixelLength(root.attribute(QStringLiteral("height"))));
    if (size->width() <= 0 || size->height() <= 0)
        return fail(QStringLiteral("%1: width and height must be whole pixels, not \"%2\" x \"%3\"")
                        .arg(sourceFile, root.attribute(QStringLiteral("width")),
                             root.attribute(QStringLiteral("height"))));

    QDomElement key;
    // A stack in place of recursion; the order of the visit does not matter to the filling, since
    // each element is handled by itself. QDom objects are handles on shared nodes, so setValue()
    // below changes the document that is written out at the end.
    QList<QDomElement> pending{root};
    while (!pending.isEmpty()) {
        QDomElement element = pending.takeLast();
        const QDomNamedNodeMap attributes = element.attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            QDomAttr attribute = attributes.item(i).toAttr();
            QString filled;
            QString unknown;
            if (!fillPlaceholders(attribute.value(), colours, &filled, &unknown))
                return fail(QStringLiteral("%1:%2: no colour for @%3@")
                                .arg(sourceFile).arg(element.lineNumber()).arg(unknown));
            attribute.setValue(filled);
        }
        if (element.attribute(QStringLiteral("id")) == keyElementId)
            key = element;
        for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (child.isElement())
                pending << child.toElement();
            // A placeholder in a style sheet or a text would be drawn as it stands.
            else if ((child.isText() || child.isCDATASection())
                     && placeholderPattern().match(child.nodeValue()).hasMatch())
                return fail(QStringLiteral("%1:%2: colour placeholders belong in attributes")
                                .arg(sourceFile).arg(child.lineNumber()));
        }
    }
    if (key.isNull())
        return fail(QStringLiteral("%1: no background element with id \"%2\"").arg(sourceFile, keyElementId));
    // The element is never drawn: renderKeyed() puts in the key colour itself. The check keeps the
    // source and the bitmap on one background colour. A missing fill makes an invalid colour,
    // which fails here too.
    if (QColor(key.attribute(QStringLiteral("fill"))) != keyColour())
        return fail(QStringLiteral("%1: the \"%2\" element must be filled with the key colour #008080")
                        .arg(sourceFile, keyElementId));
    // Drawn with the picture, the background would blend into its smoothed edges, and those mixed
    // pixels, no longer equal to the key colour, would stay behind as a fringe.
    key.parentNode().removeChild(key);
    *svg = document.toByteArray();
    return true;
}

bool ImageRenderer::renderKeyed(const QString &sourceFile, const QByteArray &svg, const QSize &size,
                                QImage *image)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return fail(QStringLiteral("%1: not a valid SVG picture").arg(sourceFile));
    // QPainter draws on the premultiplied format; the conversion after it restores the plain
    // channel values. A half-covered pure red pixel is stored as alpha 128, red 128, and comes
    // back as red 255, so edges keep their colour instead of turning dark.
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    canvas = canvas.convertToFormat(QImage::Format_ARGB32);

    QImage result(size, QImage::Format_RGB32);
    const QRgb key = keyColour().rgb();
    for (int y = 0; y < size.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(canvas.constScanLine(y));
        QRgb *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        // The key colour allows no partial transparency, so every pixel becomes one or the other:
        // alpha 128 and above is kept as fully opaque, 127 and below turns into the key colour.
        for (int x = 0; x < size.width(); ++x)
            out[x] = qAlpha(in[x]) >= 128 ? qRgb(qRed(in[x]), qGreen(in[x]), qBlue(in[x])) : key;
    }
    *image = result;
    return true;
}

bool ImageRenderer::writeImage(const QString &fileName, const QImage &image, const char *format) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an earlier image in place.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write %1: %2").arg(fileName, file.errorString()));
    // A 32-bit image goes out as a 24-bit BMP.
    QImageWriter writer(&file, format);
    if (!writer.write(image)) {
        // The writer says "Unknown error" for a device that failed: the device tells why,
        // and before the cancel, which puts its own text in the place of the reason.
        QString reason = wholefile::failure(file);
        if (reason.isEmpty())
            reason = writer.errorString();
        file.cancelWriting();
        return fail(QStringLiteral("cannot write %1: %2").arg(fileName, reason));
    }
    if (!wholefile::commit(file))
        return fail(QStringLiteral("cannot write %1: %2").arg(fileName, file.errorString()));
    return true;
}

bool ImageRenderer::writeData(const QString &fileName, const QByteArray &data)
{
    QSaveFile file(fileName);
    // The steps stop at the first that fails, and a write of fewer bytes than given counts as a
    // failure, so a partial file is not committed.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !wholefile::commit(file))
        return fail(QStringLiteral("cannot write %1: %2").arg(fileName, wholefile::failure(file)));
    return true;
}

// Stops at the first failure; files written before it stay, and m_outputs lists them. Outputs of
// one row are added one after another, which writeSheet() relies on to group them.
bool ImageRenderer::render(const QString &outputDir)
{
    m_outputs.clear();
    if (outputDir.isEmpty() || !QDir().mkpath(outputDir) || !QFileInfo(outputDir).isDir())
        return fail(QStringLiteral("cannot create the output folder \"%1\"").arg(outputDir));
    const QDir out(outputDir);
    // Set before the loops, because renderState() builds its paths from it, as writeSheet() does
    // later.
    m_outputDir = out.absolutePath();

    for (const QString &source : qAsConst(m_machines)) {
        QByteArray data;
        if (!readSource(source, &data))
            return false;
        for (const State &state : qAsConst(m_states)) {
            if (!renderState(source, data, QFileInfo(source).completeBaseName(), state))
                return false;
        }
    }
    for (const QString &source : qAsConst(m_sets)) {
        QByteArray data;
        QList<State> states;
        const QFileInfo info(source);
        // The states of a set lie beside it under the same base name: "lamp.svg" goes with
        // "lamp.json". Here numbers may start at 0 and attributes are allowed.
        if (!readSource(source, &data)
            || !loadStates(info.dir().filePath(info.completeBaseName() + QStringLiteral(".json")), 0, true, &states))
            return false;
        for (const State &state : qAsConst(states)) {
            if (!renderState(source, data, info.completeBaseName(), state))
                return false;
        }
    }
    for (const QString &source : qAsConst(m_pictures)) {
        QByteArray data;
        QByteArray svg;
        QSize size;
        QImage image;
        // No colours are passed, so a placeholder in a plain picture is an error.
        if (!readSource(source, &data) || !prepareSvg(source, data, {}, &svg, &size)
            || !renderKeyed(source, svg, size, &image))
            return false;
        const QString fileName = QFileInfo(source).completeBaseName() + QStringLiteral(".bmp");
        if (!writeImage(out.filePath(fileName), image, "bmp"))
            return false;
        m_outputs << Output{fileName, QStringLiteral("plain pictures"), QString(), size};
    }
    for (const QString &source : qAsConst(m_svgs)) {
        QByteArray data;
        if (!readSource(source, &data))
            return false;
        // Only checks the picture and supplies its size for the sheet. The bytes written are those
        // of the source, so these files need no key element, and a placeholder in them is not
        // filled.
        const QSvgRenderer renderer(data);
        if (!renderer.isValid())
            return fail(QStringLiteral("%1: not a valid SVG picture").arg(source));
        const QString fileName = QFileInfo(source).fileName();
        if (!writeData(out.filePath(fileName), data))
            return false;
        m_outputs << Output{fileName, QStringLiteral("SVG pictures"), QStringLiteral("vector"), renderer.defaultSize()};
    }
    return true;
}

// Renders one state of a machine or a set. For "lamp.svg" and state 3 the file is "lamp_3.bmp",
// and its entry in m_outputs carries the state's meaning as caption.
bool ImageRenderer::renderState(const QString &source, const QByteArray &data, const QString &row,
                                const State &state)
{
    QByteArray svg;
    QSize size;
    QImage image;
    if (!prepareSvg(source, data, state.colours, &svg, &size) || !renderKeyed(source, svg, size, &image))
        return false;
    const QString fileName = QStringLiteral("%1_%2.bmp").arg(QFileInfo(source).completeBaseName()).arg(state.number);
    if (!writeImage(QDir(m_outputDir).filePath(fileName), image, "bmp"))
        return false;
    m_outputs << Output{fileName, row, state.meaning, size};
    return true;
}

// Draws the files listed in m_outputs in titled rows on one PNG. It works in two passes: the first
// loads and measures the cells, the second paints them once the sheet's size is known. The fonts
// need a running QGuiApplication.
bool ImageRenderer::writeSheet(const QString &fileName) const
{
    const int margin = 16;
    const int gap = 24;
    const QColor background(160, 160, 164);
    QFont font = QGuiApplication::font();
    font.setPixelSize(11);
    QFont titleFont = font;
    titleFont.setPixelSize(13);
    titleFont.setBold(true);
    const QFontMetrics metrics(font);
    const QFontMetrics titleMetrics(titleFont);

    struct Cell
    {
        QImage picture;
        QString name;
        QString detail;
        int width = 0;
    };
    struct Row
    {
        QString title;
        QList<Cell> cells;
        int width = 0;
        int pictureHeight = 0;
    };
    QList<Row> rows;
    const QRgb key = keyColour().rgb();
    for (const Output &output : m_outputs) {
        const QString path = QDir(m_outputDir).filePath(output.fileName);
        Cell cell;
        if (output.fileName.endsWith(QLatin1String(".svg"))) {
            QSvgRenderer renderer(path);
            if (!renderer.isValid())
                return fail(QStringLiteral("cannot read back %1").arg(path));
            cell.picture = QImage(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
            cell.picture.fill(Qt::transparent);
            QPainter painter(&cell.picture);
            renderer.render(&painter);
        } else {
            // What the mimic shows: the written file with the key colour taken out.
            const QImage written(path);
            if (written.isNull())
                return fail(QStringLiteral("cannot read back %1").arg(path));
            cell.picture = written.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < cell.picture.height(); ++y) {
                QRgb *line = reinterpret_cast<QRgb *>(cell.picture.scanLine(y));
                for (int x = 0; x < cell.picture.width(); ++x) {
                    // The mask leaves alpha out of the comparison, so only red, green and blue
                    // have to match. The value 0 is a fully transparent pixel, through which the
                    // sheet's background shows.
                    if ((line[x] & 0xffffff) == (key & 0xffffff))
                        line[x] = 0;
                }
            }
        }
        cell.name = output.fileName;
        cell.detail = QStringLiteral("%1 x %2").arg(output.size.width()).arg(output.size.height());
        if (!output.caption.isEmpty())
            cell.detail = output.caption + QStringLiteral(", ") + cell.detail;
        // The widest of picture, name and detail, so that a long file name under a small picture
        // does not run into its neighbour: picture 32, name 70 and detail 50 give 70.
        cell.width = qMax(cell.picture.width(),
                          qMax(metrics.horizontalAdvance(cell.name), metrics.horizontalAdvance(cell.detail)));
        // Compares with the last row only: a new row starts whenever the title changes, so outputs
        // with one title have to follow each other in m_outputs.
        if (rows.isEmpty() || rows.last().title != output.row)
            rows << Row{output.row, {}, 0, 0};
        Row &row = rows.last();
        // The gap counts between cells, not before the first: widths 70 and 50 give 70 + 24 + 50 =
        // 144.
        row.width += (row.cells.isEmpty() ? 0 : gap) + cell.width;
        row.pictureHeight = qMax(row.pictureHeight, cell.picture.height());
        row.cells << cell;
    }

    const int textHeight = 2 * metrics.lineSpacing();
    int width = 0;
    int height = margin;
    for (const Row &row : qAsConst(rows)) {
        width = qMax(width, qMax(row.width, titleMetrics.horizontalAdvance(row.title)));
        // These steps, 6 under the title and 4 above the text, have to match those of the painting
        // loop, or rows would overlap or be cut off. With a title line of 15, a picture of 40 and
        // text of 26, a row takes 15 + 6 + 40 + 4 + 26 + 24 = 115.
        height += titleMetrics.lineSpacing() + 6 + row.pictureHeight + 4 + textHeight + gap;
    }
    // The gap after the last row gives way to the bottom margin: one row of 115 makes 16 + 115 -
    // 24 + 16 = 123. Without outputs there is still a valid image, an empty strip of 32 x 8.
    QImage sheet(width + 2 * margin, height - gap + margin, QImage::Format_RGB32);
    sheet.fill(background);
    QPainter painter(&sheet);
    int y = margin;
    for (const Row &row : qAsConst(rows)) {
        painter.setFont(titleFont);
        painter.setPen(Qt::black);
        // drawText() takes the baseline, not the top, hence the ascent added here and to both
        // lines under the picture.
        painter.drawText(margin, y + titleMetrics.ascent(), row.title);
        y += titleMetrics.lineSpacing() + 6;
        int x = margin;
        painter.setFont(font);
        for (const Cell &cell : row.cells) {
            // A frame just outside the picture shows its size.
            painter.setPen(background.darker(125));
            // A one-pixel pen draws the right and bottom lines at the rectangle's width and
            // height, here x + width and y + height, so the frame covers none of the picture.
            painter.drawRect(x - 1, y - 1, cell.picture.width() + 1, cell.picture.height() + 1);
            painter.drawImage(x, y, cell.picture);
            painter.setPen(Qt::black);
            // Measured from the tallest picture of the row, so that the names stand on one line
            // under pictures of different heights.
            const int textTop = y + row.pictureHeight + 4;
            painter.drawText(x, textTop + metrics.ascent(), cell.name);
            painter.drawText(x, textTop + metrics.lineSpacing() + metrics.ascent(), cell.detail);
            x += cell.width + gap;
        }
        y += row.pictureHeight + 4 + textHeight + gap;
    }
    painter.end();

    return writeImage(fileName, sheet, "png");
}
