#pragma once

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QPainter;

// A block of silos in plan, painted cell by cell: each cell shows the name of its
// suspension and its highest temperature in the thermometry colour scale. Round blocks
// have the star-shaped spaces between every four silos as cells of their own.
//
// Every column holds the same entries: rowCount of them for Square; for Round the
// rowCount silos top to bottom, then the rowCount - 1 stars below and to the right of
// them. The stars of the last column exist but are neither drawn nor hit.
class VisTermoSKWdg : public QWidget
{
    Q_OBJECT
public:
    enum SKType { Round = 0, Square = 1 };
    Q_ENUM(SKType)

    // A grid is cut to this many columns and rows: a mistyped count must not make a
    // table of millions of cells.
    static constexpr int maxCount = 1000;

    explicit VisTermoSKWdg(QWidget *parent = nullptr);

    SKType type() const { return m_type; }
    int lineCount() const { return m_lineCount; }
    int rowCount() const { return m_rowCount; }
    int cellWidth() const { return m_cellWidth; }
    int cellHeight() const { return m_cellHeight; }
    QStringList names() const { return m_names; }
    float precision() const { return m_precision; }
    QString selectedName() const { return m_selectedName; }

    // These rebuild the block.
    void setType(SKType type);
    void setLineCount(int count);
    void setRowCount(int count);
    void setCellSize(int width, int height);
    void setNames(const QStringList &names);
    // Stored only: the next refresh shows it.
    void setPrecision(float precision) { m_precision = precision; }

    // Entries per column: rowCount for Square, 2 x rowCount - 1 for Round; 0 for a block
    // that cannot be drawn (no rows, no columns, a cell of no width or height).
    int entryCount() const;
    // Names from the name list, every reading the no-source code, the size fixed.
    void rebuild();
    // Ignored outside the tables.
    void setCellValue(int column, int entry, float temperature, bool flag);
    float cellValue(int column, int entry) const;
    bool cellFlag(int column, int entry) const;
    // Empty outside the tables.
    QString nameAt(int column, int entry) const;
    // The name of the cell under a widget point; empty off every cell.
    QString nameAtPoint(const QPoint &point) const;

    // Paints the whole block (what paintEvent does).
    void paintBlock(QPainter &painter);

signals:
    void mouseRelease();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum CellShape { RoundCell, SquareCell, StarCell };
    void drawCell(QPainter &painter, int column, int entry, CellShape shape);
    bool drawable() const { return entryCount() > 0; }

    SKType m_type = Round;
    int m_lineCount = 12;
    int m_rowCount = 3;
    int m_cellWidth = 50;
    int m_cellHeight = 50;
    QStringList m_names;
    float m_precision = 1.0f;
    QVector<QVector<float>> m_temperatures;
    QVector<QByteArray> m_flags;
    QVector<QStringList> m_cellNames;
    QString m_selectedName;
};
