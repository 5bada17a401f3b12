#pragma once

#include "equipment/equipmentunit.h"
#include "visual/vissubunit.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>

class VisMachLabelWidget;

// The name of an equipment unit on the scheme, turned by quarter turns, framed while a
// device of the unit is blocked or under manual control. It follows the unit of its
// WemUnit, not a link of its own.
class VisMchLabel : public VisSubUnit
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QFont textFont READ textFont WRITE setTextFont STORED hasOwnFont)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(bool autoFillBackground READ autoFillBackground WRITE setAutoFillBackground)
    Q_PROPERTY(LabelAngle angle READ angle WRITE setAngle)
public:
    enum LabelAngle {
        Angle0 = 0,
        Angle90 = 1,
        Angle180 = 2,
        Angle270 = 3,
    };
    Q_ENUM(LabelAngle)

    Q_INVOKABLE explicit VisMchLabel(QObject *parent = nullptr);

    QWidget *widget() override;
    VisMachLabelWidget *labelWidget() const { return m_widget; }

    QString text() const;
    QFont textFont() const;
    // Whether the font was set on the widget: one it only inherits is not stored, so it
    // keeps following its parent.
    bool hasOwnFont() const;
    QColor textColor() const;
    QColor backgroundColor() const;
    bool autoFillBackground() const;
    // The widget's angle; one that is no quarter turn reads as Angle0.
    LabelAngle angle() const;
    // The unit resolved at the last start.
    EquipmentUnit *unit() const { return m_unit; }

    QPoint pos() override;
    bool canBeChildOf(Component *parent, int mode) override;
    // Registers for refresh and takes the unit its WemUnit links.
    void start(ProcessController *controller) override;
    // The label text gets the same replacement as the name.
    void replaceInName(const QString &from, const QString &to, int flags) override;
    // The label switch searches the text first; an exact hit there ends the search.
    void matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result) override;
    void copyContentTo(Component *target) override;

public slots:
    void refreshState() override;
    void setPos(QPoint pos) override;
    void setText(QString text);
    void setTextFont(QFont font);
    void setTextColor(QColor color);
    void setBackgroundColor(QColor color);
    void setAutoFillBackground(bool on);
    void setAngle(LabelAngle angle);

private:
    VisMachLabelWidget *m_widget;
    QPointer<EquipmentUnit> m_unit;
};
