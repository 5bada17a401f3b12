#pragma once

#include "core/wemlink.h"
#include "visual/vissubunit.h"

#include <QPointer>
#include <QSize>

class EqTPDV;
class VisTPdvWidget;

// The column of a thermo-suspension device inside a unit visual: the device's sensors
// coloured by temperature, with the marks of a stale reading, a lost link and a faulty
// sensor. A click emits showOptions() and activated().
class VisTPdv : public VisSubUnit
{
    Q_OBJECT
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(SensorStyle style READ style WRITE setStyle)
    Q_PROPERTY(int sensorCount READ sensorCount WRITE setSensorCount)
    Q_PROPERTY(int freshTime READ freshTime WRITE setFreshTime)
    Q_PROPERTY(float precision READ precision WRITE setPrecision)
    Q_PROPERTY(WemLink equipment READ equipment WRITE setEquipment)
public:
    enum SensorStyle { Termo5 = 0 };
    Q_ENUM(SensorStyle)

    Q_INVOKABLE explicit VisTPdv(QObject *parent);
    Q_INVOKABLE VisTPdv();

    QWidget *widget() override;
    VisTPdvWidget *columnWidget() const { return m_widget; }

    QSize size() const;
    SensorStyle style() const;
    int sensorCount() const;
    int freshTime() const;
    WemLink equipment() const { return m_equipment; }
    // The device resolved at the last start; null before, after the stop, and when the
    // link names no EqTPDV.
    EqTPDV *device() const;

    QPoint pos() override;
    // Registers for refresh, resolves the device, then the base start.
    void start(ProcessController *controller) override;
    void workStop() override;
    bool canBeChildOf(Component *parent, int mode) override;
    void copyContentTo(Component *target) override;

signals:
    void showOptions();

public slots:
    void setPos(QPoint pos) override;
    void setSize(QSize size);
    void setStyle(SensorStyle style);
    // Takes effect at the next start.
    void setEquipment(WemLink link);
    void setSensorCount(int count);
    float precision() const;
    void setPrecision(float precision);
    void setFreshTime(int time);
    void refreshState() override;

private:
    VisTPdvWidget *m_widget;
    WemLink m_equipment;
    QPointer<EqTPDV> m_device;
};
