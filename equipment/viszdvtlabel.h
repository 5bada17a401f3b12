#pragma once

#include "visual/vissubunit.h"

#include <QFont>
#include <QPointer>
#include <QString>

class EquipmentUnit;
class VisMachLabelWidget;

// The name of a valve unit on the scheme; it frames itself in yellow while any device
// of the unit is blocked.
class VisZDVTLabel : public VisSubUnit
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QFont font READ font WRITE setFont STORED hasOwnFont)
public:
    Q_INVOKABLE explicit VisZDVTLabel(QObject *parent = nullptr);

    QWidget *widget() override;
    VisMachLabelWidget *labelWidget() const { return m_widget; }

    QString text() const;
    QFont font() const;
    // Whether the font was set on the widget: one it only inherits is not stored, so it
    // keeps following its parent.
    bool hasOwnFont() const;
    // The equipment unit found at the last start; null when the unit links none.
    EquipmentUnit *unit() const;

    QPoint pos() override;
    bool canBeChildOf(Component *parent, int mode) override;
    // Registers for refresh and looks up the equipment unit of its WemUnit.
    void start(ProcessController *controller) override;
    // The text only; the font stays the target's own.
    void copyContentTo(Component *target) override;

public slots:
    void setPos(QPoint pos) override;
    void refreshState() override;
    void setText(const QString &text);
    void setFont(const QFont &font);

private:
    VisMachLabelWidget *m_widget;
    QPointer<EquipmentUnit> m_unit;
};
