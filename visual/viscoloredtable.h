#pragma once

#include "core/wemlink.h"
#include "visual/visbase.h"

#include <QColor>
#include <QLabel>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTableWidget>

class EqVarSet;

// The values of one or more variable sets as a grid of coloured cells: one column per
// linked set, one row per variable. Each cell's colour, and optionally a text in place of
// the number, come from the value-to-colour lines of lstValColor ("key;colour" or
// "key;text;colour"): a value takes the entry of the smallest key at or above it, a value
// above every key the largest key's. A cell without a text shows the value divided by
// divisor with one decimal. The cells cannot be edited and report no click.
class VisColoredTable : public VisBase
{
    Q_OBJECT
    Q_PROPERTY(QPoint pos READ pos WRITE setPos)
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(WemLinkList eqVarSets READ eqVarSets WRITE setEqVarSets)
    Q_PROPERTY(QStringList lstValColor READ lstValColor WRITE setLstValColor)
    Q_PROPERTY(int divisor READ divisor WRITE setDivisor)
    Q_PROPERTY(int colwidth READ colwidth WRITE setColwidth)
    Q_PROPERTY(int rowheight READ rowheight WRITE setRowheight)
    Q_PROPERTY(int rowcount READ rowcount WRITE setRowcount)
    Q_PROPERTY(int colcount READ colcount WRITE setColcount)
    Q_PROPERTY(bool prependRows READ prependRows WRITE setPrependRows)
    Q_PROPERTY(bool tagsInReverse READ tagsInReverse WRITE setTagsInReverse)
public:
    struct ColorEntry
    {
        QColor color;
        QString text;
    };

    Q_INVOKABLE explicit VisColoredTable(QObject *parent = nullptr);
    ~VisColoredTable() override;

    QTableWidget *table() const { return m_table; }

    QPoint pos() const;
    QSize size() const;
    WemLinkList eqVarSets() const { return m_links; }
    QStringList lstValColor() const { return m_lstValColor; }
    void setLstValColor(const QStringList &lines) { m_lstValColor = lines; }
    int divisor() const { return m_divisor; }
    // 0 is stored as 1.
    void setDivisor(int divisor) { m_divisor = divisor == 0 ? 1 : divisor; }
    int colwidth() const { return m_colwidth; }
    void setColwidth(int width) { m_colwidth = width; }
    int rowheight() const { return m_rowheight; }
    void setRowheight(int height) { m_rowheight = height; }
    int rowcount() const { return m_rowcount; }
    // The design-time grid: stores, sets the table's count and sizes it.
    void setRowcount(int count);
    int colcount() const { return m_colcount; }
    void setColcount(int count);
    bool prependRows() const { return m_prependRows; }
    void setPrependRows(bool on) { m_prependRows = on; }
    bool tagsInReverse() const { return m_tagsInReverse; }
    void setTagsInReverse(bool on) { m_tagsInReverse = on; }

    // The colour map of the lines: key 0 light grey "none" for no line at all; a key
    // that is no number counts as 0, a later line replaces an earlier one of its key.
    static QMap<int, ColorEntry> parseColorMap(const QStringList &lines);
    // The entry a value takes in a map that is not empty.
    static ColorEntry entryFor(const QMap<int, ColorEntry> &map, int value);

    // Registers for the refresh, the base start, then builds the colour map and one
    // column of read-only cells per link (rows: the largest set).
    void start(ProcessController *controller) override;
    bool canBeChildOf(Component *parent, int mode) override;
    // Position, links, divisor, column width, colour lines and row height.
    void copyContentTo(Component *target) override;

public slots:
    void refreshState();
    void setPos(QPoint pos);
    void setSize(QSize size);
    void setEqVarSets(WemLinkList links) { m_links = links; }

private:
    int largestSet() const;
    void applyDesignSize();

    QPointer<QLabel> m_outer;
    QPointer<QTableWidget> m_table;
    QStringList m_lstValColor;
    WemLinkList m_links;
    QList<QPointer<EqVarSet>> m_sets;
    QMap<int, ColorEntry> m_colors;
    int m_divisor = 1;
    int m_rowheight = 20;
    int m_colwidth = 40;
    int m_colcount = 1;
    int m_rowcount = 1;
    bool m_prependRows = false;
    bool m_tagsInReverse = false;
};
