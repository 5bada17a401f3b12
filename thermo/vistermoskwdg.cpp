/*
 * Keeps a grid of silo cells in tables indexed by column and then entry, paints them and turns a
 * click into a cell name. Changes to the shape, the counts, the cell size or the names go through
 * rebuild(), which sizes the tables, splits the names and discards the readings, so values must be
 * set again afterwards. Painting and hit testing share the same numbering, in which the stars of a
 * round block follow its silos, and a change to one must be matched in the other. A mouse release
 * stores the name found and then emits the signal.
 */
#include "thermo/vistermoskwdg.h"

#include "core/filetext.h"
#include "thermo/termoformat.h"
#include "thermo/termovalue.h"

#include <QColor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>

// Rebuilds at once so that the tables and the size match the defaults: 12 round columns of 3 rows
// make 5 entries per column and a widget of 603 by 153 pixels.
VisTermoSKWdg::VisTermoSKWdg(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    rebuild();
}

void VisTermoSKWdg::setType(SKType type)
{
    m_type = type;
    rebuild();
}

void VisTermoSKWdg::setLineCount(int count)
{
    m_lineCount = qBound(0, count, maxCount);
    rebuild();
}

void VisTermoSKWdg::setRowCount(int count)
{
    m_rowCount = qBound(0, count, maxCount);
    rebuild();
}

void VisTermoSKWdg::setCellSize(int width, int height)
{
    // A negative size becomes 0, which makes entryCount() return 0 and leaves the block undrawn.
    m_cellWidth = qMax(0, width);
    m_cellHeight = qMax(0, height);
    rebuild();
}

void VisTermoSKWdg::setNames(const QStringList &names)
{
    m_names = names;
    rebuild();
}

int VisTermoSKWdg::entryCount() const
{
    if (m_lineCount <= 0 || m_rowCount <= 0 || m_cellWidth <= 0 || m_cellHeight <= 0)
        return 0;
    // For 3 rows, a square block has entries 0 to 2; a round one has silos 0 to 2 and stars 3 and
    // 4.
    return m_type == Square ? m_rowCount : 2 * m_rowCount - 1;
}

void VisTermoSKWdg::rebuild()
{
    const int entries = entryCount();
    const int columns = entries > 0 ? m_lineCount : 0;
    m_temperatures.resize(columns);
    m_flags.resize(columns);
    m_cellNames.resize(columns);
    QVector<QStringList> sections(entries);
    // The name list is laid out by entry, with the columns separated by semicolons: "A;B;C" at
    // index 0 names entry 0 of columns 0, 1 and 2. Missing lines or parts give empty names.
    for (int e = 0; e < entries; ++e)
        sections[e] = m_names.value(e).split(QLatin1Char(';'));
    for (int c = 0; c < columns; ++c) {
        // Until the first reading a cell has no source: a 0 would read as a temperature.
        m_temperatures[c] = QVector<float>(entries, TermoValue::NoSource);
        m_flags[c] = QByteArray(entries, '\0');
        QStringList &names = m_cellNames[c];
        names.clear();
        names.reserve(entries);
        for (int e = 0; e < entries; ++e)
            names.append(sections.at(e).value(c).trimmed());
    }
    // Cells start at pixel 1 and the outline is 3 pixels wide, so it reaches one pixel past the
    // grid on the left and two on the right; the extra 3 hold it.
    setFixedSize(m_lineCount * m_cellWidth + 3, m_rowCount * m_cellHeight + 3);
    update();
}

// Does not ask for a repaint, so a caller can store a whole batch and then update the widget once.
void VisTermoSKWdg::setCellValue(int column, int entry, float temperature, bool flag)
{
    if (column < 0 || column >= m_temperatures.size() || entry < 0 || entry >= m_temperatures.at(column).size())
        return;
    m_temperatures[column][entry] = temperature;
    m_flags[column][entry] = flag ? 1 : 0;
}

float VisTermoSKWdg::cellValue(int column, int entry) const
{
    return m_temperatures.value(column).value(entry, TermoValue::NoSource);
}

bool VisTermoSKWdg::cellFlag(int column, int entry) const
{
    const QByteArray flags = m_flags.value(column);
    return entry >= 0 && entry < flags.size() && flags.at(entry) != 0;
}

QString VisTermoSKWdg::nameAt(int column, int entry) const
{
    return m_cellNames.value(column).value(entry);
}

QString VisTermoSKWdg::nameAtPoint(const QPoint &point) const
{
    if (!drawable())
        return QString();
    const int w = m_cellWidth;
    const int h = m_cellHeight;
    // Undoes the one-pixel offset of the cells; the margin pixel at 0 counts as part of the first
    // cell.
    const int x = qMax(0, point.x() - 1);
    const int y = qMax(0, point.y() - 1);
    const int c = x / w;
    const int r = y / h;
    if (c >= m_lineCount || r >= m_rowCount)
        return QString();
    if (m_type == Square)
        return nameAt(c, r);
    // The offset from the cell's centre, in 64 bits because the products below grow with the
    // fourth power of the size: a 500-pixel cell reaches 250^4, about 3.9 billion.
    const qint64 dx = x % w - w / 2;
    const qint64 dy = y % h - h / 2;
    const qint64 rx = w / 2;
    const qint64 ry = h / 2;
    // dx^2 / rx^2 + dy^2 / ry^2 < 1, in integers; a half of 0 (a cell 1 pixel wide) has
    // no silo inside.
    if (rx > 0 && ry > 0 && dx * dx * ry * ry + dy * dy * rx * rx < rx * rx * ry * ry)
        return nameAt(c, r);
    const int last = m_lineCount - 1;
    const int lastRow = m_rowCount - 1;
    // Outside the ellipse the quadrant picks the star. Star m_rowCount + r lies to the lower right
    // of silo (c, r), so with 3 rows the upper left corner of silo (2, 1) belongs to column 1,
    // entry 3. Outer corners of the block have no star.
    if (dx < 0 && dy < 0 && r > 0 && c > 0)
        return nameAt(c - 1, m_rowCount + r - 1);
    if (dx < 0 && dy > 0 && c > 0 && r < lastRow)
        return nameAt(c - 1, m_rowCount + r);
    if (dx > 0 && dy < 0 && c < last && r > 0)
        return nameAt(c, m_rowCount + r - 1);
    if (dx > 0 && dy > 0 && c < last && r < lastRow)
        return nameAt(c, m_rowCount + r);
    // Also reached when dx or dy is exactly 0 on the rim, where no quadrant applies.
    return QString();
}

void VisTermoSKWdg::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    paintBlock(painter);
}

void VisTermoSKWdg::paintBlock(QPainter &painter)
{
    if (!drawable())
        return;
    // The painter may come from a caller and not from paintEvent(), so the widget's font is set
    // explicitly.
    painter.setFont(font());
    // The order matters: with columns outside, rows inside and each star before its own silo, all
    // four silos around a star are painted after it.
    for (int c = 0; c < m_lineCount; ++c) {
        for (int r = 0; r < m_rowCount; ++r) {
            if (m_type == Square) {
                drawCell(painter, c, r, SquareCell);
                continue;
            }
            // The silos drawn after it cover the star's rectangle but the space between them.
            if (c < m_lineCount - 1 && r < m_rowCount - 1)
                drawCell(painter, c, m_rowCount + r, StarCell);
            drawCell(painter, c, r, RoundCell);
        }
    }
}

void VisTermoSKWdg::drawCell(QPainter &painter, int column, int entry, CellShape shape)
{
    const int w = m_cellWidth;
    const int h = m_cellHeight;
    int left = column * w + 1;
    int top = entry * h + 1;
    // A star's rectangle is centred on the corner where four cells meet. With 50-pixel cells and 3
    // rows, column 1, entry 3 starts at (76, 26) and has its centre at (101, 51).
    if (shape == StarCell) {
        left = w / 2 + column * w + 1;
        top = (entry - m_rowCount) * h + h / 2 + 1;
    }
    const QRect rect(left, top, w, h);

    QString text;
    QColor textColor;
    QColor backColor;
    formatTemperature(cellValue(column, entry), m_precision, text, textColor, backColor);
    // A name from the project file; a cell shows a few characters of it at most.
    const QString name = filetext::caption(nameAt(column, entry));
    const bool flag = cellFlag(column, entry);

    painter.setPen(QPen(Qt::black, 3, Qt::SolidLine));
    painter.setBrush(QBrush(backColor, Qt::SolidPattern));
    if (shape == RoundCell)
        painter.drawEllipse(rect);
    else
        painter.drawRect(rect);

    const QFontMetrics metrics = painter.fontMetrics();
    const int nameWidth = metrics.horizontalAdvance(name);
    int x = 0;
    int baseline = 0;
    // A square cell has its name in the top right corner and the reading in the centre; the other
    // shapes stack the name above the middle and the reading below it.
    if (shape == SquareCell) {
        x = left + w - nameWidth - 3;
        baseline = top + metrics.height() + 1;
    } else {
        x = left + (w - nameWidth) / 2;
        baseline = top + h / 2 - metrics.underlinePos();
    }
    if (flag) {
        painter.fillRect(QRect(QPoint(x - 2, baseline - metrics.height() + metrics.underlinePos() + 2),
                               QPoint(x + nameWidth + 2, baseline + metrics.underlinePos() + 1)),
                         Qt::red);
        painter.setPen(QPen(Qt::yellow, 1));
    } else {
        painter.setPen(QPen(textColor, 1));
    }
    painter.drawText(x, baseline, name);

    // Set again because a flagged name leaves the pen yellow, while the reading keeps its scale
    // colour.
    painter.setPen(QPen(textColor, 1));
    if (shape == SquareCell)
        painter.drawText(rect, Qt::AlignCenter, text);
    else
        painter.drawText(left + (w - metrics.horizontalAdvance(text)) / 2, top + h / 2 + metrics.ascent(), text);
}

void VisTermoSKWdg::mouseReleaseEvent(QMouseEvent *event)
{
    // Stored before the signal, so that a directly connected slot already reads the new name. A
    // release off every cell emits too, with an empty name.
    m_selectedName = nameAtPoint(event->pos());
    emit mouseRelease();
}
