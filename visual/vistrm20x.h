#pragma once

#include "core/wemlink.h"
#include "equipment/eqtrm20x.h"
#include "visual/vissubunit.h"

#include <QColor>
#include <QPointer>
#include <QSize>

class LCDPanel;

// One measured point of a two-point regulator as a seven-segment number. The background
// tells whether the regulator works and whether the point is at or above its maximum or
// below its minimum; the digits are light or dark to stay readable on it.
class VisTRM20x : public VisSubUnit
{
    Q_OBJECT
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(bool autoSize READ autoSize WRITE setAutoSize)
    Q_PROPERTY(QSize imageSize READ imageSize WRITE setImageSize)
    Q_PROPERTY(int decimalPnt READ decimalPnt WRITE setDecimalPnt)
    Q_PROPERTY(WemLink equipment READ equipment WRITE setEquipment)
    Q_PROPERTY(QColor colorOk READ colorOk WRITE setColorOk)
    Q_PROPERTY(QColor colorNoCon READ colorNoCon WRITE setColorNoCon)
    Q_PROPERTY(QColor colorOver READ colorOver WRITE setColorOver)
    Q_PROPERTY(QColor colorBelow READ colorBelow WRITE setColorBelow)
    Q_PROPERTY(int needPoint READ needPoint WRITE setNeedPoint)
public:
    Q_INVOKABLE explicit VisTRM20x(QObject *parent = nullptr);

    QWidget *widget() override;
    LCDPanel *panel() const { return m_panel; }

    QSize size() const;
    bool autoSize() const { return false; }
    QSize imageSize() const { return m_imageSize; }
    // Stored for the project file; the display does not use it.
    int decimalPnt() const { return m_decimalPnt; }
    void setDecimalPnt(int value) { m_decimalPnt = value; }
    WemLink equipment() const { return m_equipment; }
    // Takes effect at the next start.
    void setEquipment(const WemLink &link) { m_equipment = link; }
    QColor colorOk() const { return m_colorOk; }
    void setColorOk(const QColor &colour) { m_colorOk = colour; }
    QColor colorNoCon() const { return m_colorNoCon; }
    void setColorNoCon(const QColor &colour) { m_colorNoCon = colour; }
    QColor colorOver() const { return m_colorOver; }
    void setColorOver(const QColor &colour) { m_colorOver = colour; }
    QColor colorBelow() const { return m_colorBelow; }
    void setColorBelow(const QColor &colour) { m_colorBelow = colour; }
    // 1 the first point, any other value the second; the signal followed is chosen at
    // the start.
    int needPoint() const { return m_needPoint; }
    void setNeedPoint(int point) { m_needPoint = point; }
    // The regulator resolved at the last start (kept after the stop).
    EqTRM20x *regulator() const { return m_regulator; }

    // The background chosen at the last refresh (invalid: none applied, shown black).
    QColor shownColour() const { return m_shownColour; }
    // The perceived brightness 0 to 15 of a colour; an invalid colour counts as black.
    static int brightness(const QColor &colour);
    // Colours up to this brightness get light digits.
    static constexpr int DarkBrightness = 12;

    QPoint pos() override;
    bool canBeChildOf(Component *parent, int mode) override;
    // Registers for refresh, resolves the regulator, starts the children, then lets the
    // number follow the chosen point.
    void start(ProcessController *controller) override;
    // Kinds 0 and 2: a row when the link names no living object.
    QList<ComponentProblem> problems(int kind) override;
    void copyContentTo(Component *target) override;

signals:
    void showOptions();

public slots:
    void refreshState() override;
    void setPos(QPoint pos) override;
    void setSize(QSize size);
    void setAutoSize(bool on);
    void setZeroPoint(QPoint point);
    void setImageSize(QSize size);

private:
    LCDPanel *m_panel;
    WemLink m_equipment;
    QPointer<EqTRM20x> m_regulator;
    QSize m_imageSize{0, 0};
    int m_decimalPnt = 0;
    QColor m_colorOk{Qt::green};
    QColor m_colorNoCon{Qt::red};
    QColor m_colorOver{Qt::magenta};
    QColor m_colorBelow{Qt::blue};
    int m_needPoint = 1;
    QColor m_shownColour;
};
