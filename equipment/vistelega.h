#pragma once

#include "core/wemlink.h"
#include "core/wempositionset.h"
#include "visual/vissubunit.h"

#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>

class EqTelega;
class VisMachWidget;
class WemTimer;

// The trolley on the scheme: its bitmap (imageName + "_1.bmp") stands at the scheme
// point of the trolley's current position, point i of `positions` for position i,
// shifted by zdvOffset while the gate is in its second position. While the trolley
// reports no current position the picture blinks at its last one.
//
// Before the start of work (in the project editor) moving the picture moves the scheme
// point of the position shown.
class VisTelega : public VisSubUnit
{
    Q_OBJECT
    Q_PROPERTY(QString imageName READ imageName WRITE setImageName)
    // Names kept for the project files.
    Q_PROPERTY(WemPositionSet positions READ positions WRITE setPosotions)
    Q_PROPERTY(int curentPosition READ curentPosition WRITE setCurentPosition)
    Q_PROPERTY(QPoint zdvOffset READ zdvOffset WRITE setZdvOffset)
    Q_PROPERTY(WemLink equipment READ equipment WRITE setEquipment)
public:
    static constexpr int BlinkPeriodMs = 500;

    Q_INVOKABLE explicit VisTelega(QObject *parent = nullptr);

    QWidget *widget() override;
    VisMachWidget *machWidget() const { return m_widget; }
    QString imageName() const { return m_imageName; }
    void setImageName(const QString &name);
    WemPositionSet positions() const { return m_positions; }
    int curentPosition() const { return m_curentPosition; }
    QPoint zdvOffset() const { return m_zdvOffset; }
    WemLink equipment() const { return m_equipment; }
    // Takes effect at the next start.
    void setEquipment(const WemLink &link) { m_equipment = link; }
    // The trolley resolved at the last start; null after the stop.
    EqTelega *trolley() const { return m_trolley; }
    bool isBlinking() const { return m_blinking; }
    bool isGateShifted() const { return m_gateShifted; }

    QPoint pos() override;
    bool canBeChildOf(Component *parent, int mode) override;
    // Registers, resolves the trolley, starts the blink timer and begins at point 0.
    void start(ProcessController *controller) override;
    // The picture stays visible where it is; the scheme points can be edited again.
    void workStop() override;
    // Kinds 0 and 2: "нет DataProvider" when the link gives no trolley that reaches a
    // data provider.
    QList<ComponentProblem> problems(int kind) override;
    // The position, the picture, the points, the current position, the offset and the
    // link, to another trolley picture.
    void copyContentTo(Component *target) override;

signals:
    // For stored actions; the picture itself never emits it.
    void showOptions();

public slots:
    void refreshState() override;
    void setPos(QPoint pos) override;
    void setPosotions(const WemPositionSet &positions);
    // Moves the picture to the point of the position, the last point for a position
    // beyond the set; a negative position, or no points, only sets 0.
    void setCurentPosition(int position);
    void setZdvOffset(QPoint offset);

private:
    void blink();

    VisMachWidget *m_widget;
    WemTimer *m_blinkTimer;
    QPixmap m_picture;
    QString m_imageName;
    WemPositionSet m_positions;
    int m_curentPosition = 0;
    QPoint m_zdvOffset;
    WemLink m_equipment;
    QPointer<EqTelega> m_trolley;
    bool m_started = false;
    bool m_gateShifted = false;
    bool m_blinking = false;
};
