#pragma once

#include "core/wemlink.h"
#include "equipment/eqsensor.h"
#include "visual/vissubunit.h"

#include <QPointer>
#include <QSize>

class VisMdtaWidget;

// The symbol of a sensor of an equipment unit, coloured by the sensor's run state.
class VisMdta : public VisSubUnit
{
    Q_OBJECT
    Q_PROPERTY(WemLink equipment READ equipment WRITE setEquipment)
    Q_PROPERTY(SensorStyle style READ style WRITE setStyle)
    Q_PROPERTY(QSize size READ size WRITE setSize)
public:
    enum SensorStyle {
        Rectangle = 0,
        Ellipse = 1,
        EllipseRay = 2,
    };
    Q_ENUM(SensorStyle)

    Q_INVOKABLE explicit VisMdta(QObject *parent = nullptr);

    QWidget *widget() override;
    VisMdtaWidget *sensorWidget() const { return m_widget; }

    WemLink equipment() const { return m_equipment; }
    SensorStyle style() const;
    QSize size() const;
    // The sensor resolved at the last start (kept after the stop, like the picture).
    EqSensor *sensor() const { return m_sensor; }

    QPoint pos() override;
    bool canBeChildOf(Component *parent, int mode) override;
    // Registers for refresh, resolves the sensor, starts the children, then shows the
    // neutral state until the first refresh.
    void start(ProcessController *controller) override;
    // Kinds 0 and 2: a row when the link gives no sensor that reaches a data provider.
    QList<ComponentProblem> problems(int kind) override;
    void copyContentTo(Component *target) override;

signals:
    // On every click, besides activated().
    void showOptions();

public slots:
    void setPos(QPoint pos) override;
    void setSize(QSize size);
    void setStyle(SensorStyle style);
    // Takes effect at the next start.
    void setEquipment(WemLink link);
    void refreshState() override;

private:
    VisMdtaWidget *m_widget;
    WemLink m_equipment;
    QPointer<EqSensor> m_sensor;
};
