#pragma once

#include "core/processcontroller.h"
#include "core/wemlink.h"
#include "thermo/eqtermosk.h"
#include "thermo/vistermoskwdg.h"
#include "visual/visbase.h"

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QStringList>

// A block of silos under thermometry on a mimic screen: every suspension of the linked
// silo as a cell with its highest temperature, refreshed with the project. A click picks
// the cell's suspension (the widget's selectedName) and emits activated(), which the
// silo panel takes.
class VisTermoSK : public VisBase
{
    Q_OBJECT
    // Read without the file's indentation: a cell finds its suspension by the name as written.
    Q_CLASSINFO("nameLists", "bunkName")
    Q_PROPERTY(QPoint pos READ pos WRITE setPos NOTIFY posChanged)
    Q_PROPERTY(VisTermoSKWdg::SKType type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(uint lineCount READ lineCount WRITE setLineCount NOTIFY lineCountChanged)
    Q_PROPERTY(uint rowCount READ rowCount WRITE setRowCount NOTIFY rowCountChanged)
    Q_PROPERTY(QSize bunkSize READ bunkSize WRITE setBunkSize NOTIFY bunkSizeChanged)
    Q_PROPERTY(QStringList bunkName READ bunkName WRITE setBunkName NOTIFY bunkNameChanged)
    Q_PROPERTY(WemLink eqTermoSK READ eqTermoSK WRITE setEqTermoSK NOTIFY linkTermoSKChanged)
    Q_PROPERTY(float precision READ precision WRITE setPrecision NOTIFY precisionChanged)
public:
    Q_INVOKABLE explicit VisTermoSK(QObject *parent);
    Q_INVOKABLE VisTermoSK();
    ~VisTermoSK() override;

    VisTermoSKWdg *skWidget() const { return m_widget; }

    QPoint pos() const;
    VisTermoSKWdg::SKType type() const;
    uint lineCount() const;
    uint rowCount() const;
    QSize bunkSize() const;
    QStringList bunkName() const;
    WemLink eqTermoSK() const { return m_siloLink; }
    float precision() const;

    void setPos(const QPoint &pos);
    void setType(VisTermoSKWdg::SKType type);
    void setLineCount(uint count);
    void setRowCount(uint count);
    void setBunkSize(const QSize &size);
    void setBunkName(const QStringList &names);
    void setEqTermoSK(const WemLink &link);
    void setPrecision(float precision);

    // One sensor of the named suspension from the silo; "no such suspension" without one.
    float temperature(const QString &name, int sensor);
    // The named suspension's number of sensors from the silo; -1 when not known.
    int sensorCount(const QString &name);
    // The silo resolved at the last start; null before it, after work stopped, or when
    // the link names no silo.
    EqTermoSK *silo() const { return m_silo; }

    // Keeps the controller, registers the refresh, resolves the silo, rebuilds. Starts no
    // children and connects no stored actions.
    void start(ProcessController *controller) override;
    // Forgets the silo.
    void workStop() override;
    void copyContentTo(Component *target) override;
    // Only on a page of free elements.
    bool canBeChildOf(Component *parent, int mode) override;

public slots:
    // Every cell from the silo, then one repaint.
    void refreshState();

signals:
    void typeChanged();
    void lineCountChanged();
    void rowCountChanged();
    void posChanged();
    void bunkSizeChanged();
    void linkTermoSKChanged();
    void bunkNameChanged();
    void precisionChanged(float precision);

private:
    QPointer<VisTermoSKWdg> m_widget;
    QPointer<ProcessController> m_controller;
    WemLink m_siloLink;
    QPointer<EqTermoSK> m_silo;
};
