#pragma once

#include "core/wemlink.h"
#include "equipment/eqda301.h"
#include "visual/vissubunit.h"

#include <QFont>
#include <QPointer>
#include <QSize>

class VisDA301Widget;

// The live numbers of a grain moistener on a unit's page: the required moisture and the
// water flow, red while the moistener reports an alarm.
class VisDA301 : public VisSubUnit
{
    Q_OBJECT
    Q_PROPERTY(QSize size READ size WRITE setSize)
    Q_PROPERTY(QFont font READ font WRITE setFont STORED hasOwnFont)
    Q_PROPERTY(WemLink equipment READ equipment WRITE setEquipment)
public:
    Q_INVOKABLE explicit VisDA301(QObject *parent = nullptr);

    QWidget *widget() override;
    VisDA301Widget *displayWidget() const { return m_widget; }

    QSize size() const;
    QFont font() const;
    // Whether the font was set on the widget: one it only inherits is not stored, so it
    // keeps following its parent.
    bool hasOwnFont() const;
    WemLink equipment() const { return m_equipment; }
    // The moistener resolved at the start; null after the stop.
    EqDA301 *moistener() const { return m_moistener; }

    QPoint pos() override;
    bool canBeChildOf(Component *parent, int mode) override;
    // Registers for refresh, resolves the moistener, then starts the children.
    void start(ProcessController *controller) override;
    void workStop() override;
    void copyContentTo(Component *target) override;

public slots:
    void refreshState() override;
    void setPos(QPoint pos) override;
    void setSize(QSize size);
    // Takes effect at the next start.
    void setEquipment(WemLink link);
    void setFont(QFont font);

private:
    VisDA301Widget *m_widget;
    WemLink m_equipment;
    QPointer<EqDA301> m_moistener;
};
