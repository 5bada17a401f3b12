#pragma once

#include "reports/engine/rpgraphicobjectfix.h"

#include <QColor>
#include <QStringList>
#include <QVariant>
#include <QVector>

class RpMemo;

// A generated text cell. Its text comes from the template memo's expressions against the
// data of the moment; then the memo's script, which sees this object as "memo", may
// rewrite the text and recolour the cell. The slots are what scripts call.
class RpMemoFix : public RpGraphicObjectFix
{
    Q_OBJECT
public:
    explicit RpMemoFix(QObject *parent = nullptr);

    // The characters of its text a cell paints at the most: more than a page holds. A
    // text of a megabyte, from a template or a database, took seconds to lay out at each
    // paint of its page.
    static constexpr int maxPaintedLength = 20000;

    RpMemo *memo() const { return m_memo; }
    QStringList text() const { return m_text; }
    QColor textColor() const { return m_textColor; }
    QColor backgroundColor() const { return m_backgroundColor; }

    bool generate(ICaclStorage *storage, bool onlyOnePass, ReportDrawBox *drawBox, QString &errorString) override;
    bool firstPass(ICaclStorage *storage, bool useCache, ReportDrawBox *drawBox, QString &errorString) override;
    // Makes the text and runs the script. A script that runs past the budget is stopped
    // and fails the pass; one that fails on its own is logged and leaves the text and
    // colours as it left them.
    bool secondPass(ICaclStorage *storage, bool useCache, ReportDrawBox *drawBox, QString &errorString) override;
    void paint(QPainter *painter, ReportDrawBox *drawBox) override;
    qint64 heldBytes() const override;

public slots:
    void setMemo(RpMemo *memo) { m_memo = memo; }
    void setGraphicObject(RpGraphicObject *object) override;
    void setPos(const QPointF &pos) override { RpGraphicObjectFix::setPos(pos); }
    void setSize(const QSizeF &size) override { RpGraphicObjectFix::setSize(size); }
    void setText(const QStringList &lines) { m_text = lines; }
    // The text becomes the one line, line breaks and all.
    void setText(const QString &text) { m_text = QStringList{text}; }
    void setTextColor(const QColor &color) { m_textColor = color; }
    // 0xRRGGBB; the top byte is ignored.
    void setTextColor(uint rgb);
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }
    void setBackgroundColor(uint rgb);
    // The lines joined and read as a number (C locale); 0 when they are none.
    double result();
    // While the script runs, the value of a name as expressions read it; invalid at
    // any other time.
    QVariant getValue(const QString &name);
    // value rounded to a multiple of precision (to an integer for 0), printed 3 wide
    // without decimals, or 4 wide with one or 5 wide with two for a fine precision.
    QString getPrecisionValue(float value, float precision);

private:
    RpMemo *m_memo = nullptr;
    QStringList m_text;
    ICaclStorage *m_storage = nullptr;
    QVector<QVariant> m_cache;
    QColor m_textColor;
    QColor m_backgroundColor;
    // What running the script added to what the copy holds (heldBytes).
    qint64 m_scriptBytes = 0;
};
