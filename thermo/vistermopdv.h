#pragma once

#include "core/wemlink.h"
#include "visual/vissubunit.h"

#include <QPointer>
#include <QSize>

class EqTermoMB;
class VisTermoPdvWidget;

// One suspension of a thermometry module inside a unit visual: its sensors' temperatures
// in the colours of the thermometry scale, the last sensor on top. The suspension is the
// module's `index`-th. A click emits showOptions() and activated().
class VisTermoPdv : public VisSubUnit
{
    Q_OBJECT
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(SensorStyle style READ style WRITE setStyle)
    Q_PROPERTY(int sensorCount READ sensorCount WRITE setSensorCount)
    Q_PROPERTY(int freshTime READ freshTime WRITE setFreshTime)
    Q_PROPERTY(float precision READ precision WRITE setPrecision)
    Q_PROPERTY(WemLink equipment READ equipment WRITE setEquipment)
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
public:
    enum SensorStyle { Termo5 = 0 };
    Q_ENUM(SensorStyle)

    Q_INVOKABLE explicit VisTermoPdv(QObject *parent);
    Q_INVOKABLE VisTermoPdv();

    QWidget *widget() override;
    VisTermoPdvWidget *columnWidget() const { return m_widget; }

    QSize size() const;
    SensorStyle style() const;
    int sensorCount() const;
    int freshTime() const;
    float precision() const;
    WemLink equipment() const { return m_equipment; }
    int index() const { return m_index; }
    // Emits indexChanged() when the index changes.
    void setIndex(int index);
    // The module resolved at the last start; null before, after the work stop, and when
    // the link names no thermometry module.
    EqTermoMB *module() const;

    QPoint pos() override;
    void start(ProcessController *controller) override;
    void workStop() override;
    bool canBeChildOf(Component *parent, int mode) override;
    void copyContentTo(Component *target) override;

signals:
    void showOptions();
    void indexChanged();

public slots:
    void setPos(QPoint pos) override;
    void setSize(QSize size);
    void setStyle(VisTermoPdv::SensorStyle style);
    // Takes effect at the next start.
    void setEquipment(WemLink link);
    void setSensorCount(int count);
    void setPrecision(float precision);
    void setFreshTime(int time);
    // Every sensor from the module, "no source" without one; one repaint.
    void refreshState() override;

private:
    VisTermoPdvWidget *m_widget;
    WemLink m_equipment;
    QPointer<EqTermoMB> m_module;
    int m_index = 0;
};
