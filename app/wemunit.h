#pragma once

#include "core/wemlink.h"
#include "visual/vissubunit.h"

#include <QPoint>
#include <QWidget>

class EquipmentUnit;

// The anchor of a unit on a page: a small white cross the engineer drags to move the
// whole unit. Its moves and its changes of parent are reported, so that the unit can
// take its device pictures along.
class WemUnitWidget : public QWidget
{
    Q_OBJECT
public:
    explicit WemUnitWidget(QWidget *parent = nullptr);

signals:
    void moved(QPoint dPos);
    void parentChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;
};

// One plant unit on a screen: the pictures of its devices held together by an anchor.
// The device pictures lie on the page beside the anchor, not inside it, so their
// positions are page positions; while the unit is linked to them, moving the anchor
// moves them by the same distance. The anchor shows only while the project is edited.
class WemUnit : public VisBase
{
    Q_OBJECT
    Q_PROPERTY(QPoint pos READ pos WRITE setPos)
    Q_PROPERTY(bool isChildLinked READ isChildLinked WRITE setIsChildLinked)
    Q_PROPERTY(WemLink equipment READ equipment WRITE setEquipment)
public:
    Q_INVOKABLE explicit WemUnit(QObject *parent = nullptr);
    // The device pictures go first, then the anchor is released.
    ~WemUnit() override;

    // The anchor widget; it is also the visual's widget().
    WemUnitWidget *anchor() const { return m_anchor; }

    QPoint pos() const;
    bool isChildLinked() const { return m_isChildLinked; }
    WemLink equipment() const { return m_equipment; }
    // The linked object when it is an equipment unit; null otherwise.
    EquipmentUnit *equipmentUnit() const;

    // The anchor stays out of sight while the project runs.
    void start(ProcessController *controller) override;
    void workStop() override;
    // The unit's own search: its equipment, its name, its pictures, then its devices.
    void matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result) override;
    // The copied pictures keep the positions they are given: the copy's anchor is put in
    // place while it is not linked to them.
    void copyContentTo(Component *target) override;
    // Only on a page of free elements.
    bool canBeChildOf(Component *parent, int mode) override;
    bool canAddChild(Component *child) override;
    // A picture added while the anchor lies on a page is put on that page.
    VisSubUnit *addChild(Component *child) override;
    // The pictures stay above the anchor.
    void raiseWidget() override;

public slots:
    // Moves the anchor, and so the linked pictures.
    void setPos(QPoint pos);
    void setIsChildLinked(bool linked) { m_isChildLinked = linked; }
    void setEquipment(const WemLink &link) { m_equipment = link; }
    void moveSubUnits(QPoint dPos);
    void changeSubUnitsParent();

private:
    WemUnitWidget *m_anchor;
    WemLink m_equipment;
    bool m_isChildLinked = true;
};
