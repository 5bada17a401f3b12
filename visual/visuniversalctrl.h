/*
 * An operator action controller that only writes to the journal. The stored defaults fill whatever
 * the visual does not supply, and doAction is the one entry point that has an effect.
 */
#pragma once

#include "visual/useractioncontroller.h"

#include <QColor>
#include <QString>

// Records an operator action in the journal without any check: the message text and
// object from a VisButton's ctrlInfo, else the controller's defaults, in the
// controller's colours.
class VisUniversalCtrl : public UserActionController
{
    Q_OBJECT
    Q_PROPERTY(QString defTextMessage READ defTextMessage WRITE setDefTextMessage)
    Q_PROPERTY(QString defObjName READ defObjName WRITE setDefObjName)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
public:
    Q_INVOKABLE explicit VisUniversalCtrl(QObject *parent = nullptr);

    QString defTextMessage() const { return m_defTextMessage; }
    QString defObjName() const { return m_defObjName; }
    QColor textColor() const { return m_textColor; }
    QColor backgroundColor() const { return m_backgroundColor; }

    bool canBeChildOf(Component *parent, int mode) override;

    // Accepts any visual: one that is not a VisButton, or null, is journalled with the defaults
    // and an empty text.
    bool doAction(QObject *visual, UserActionParams params) override;
    // An input that asks through confirmAction first is therefore refused; one that calls doAction
    // is journalled and goes ahead.
    bool confirmAction(UserActionParams) override { return false; }
    bool actionDone(UserActionParams) override { return false; }

public slots:
    void setDefTextMessage(QString text) { m_defTextMessage = text; }
    void setDefObjName(QString name) { m_defObjName = name; }
    void setTextColor(QColor color) { m_textColor = color; }
    void setBackgroundColor(QColor color) { m_backgroundColor = color; }

private:
    QString m_defTextMessage;
    QString m_defObjName;
    // Black on white until the properties are set.
    QColor m_textColor{0, 0, 0};
    QColor m_backgroundColor{255, 255, 255};
};
