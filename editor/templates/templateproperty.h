#pragma once

#include <QObject>
#include <QString>

// One property value of a template part: the property's name, its value text (with
// variable references), whether it is written at every refresh, whether a point value is
// relative to the parent's, and whether it must be written at the next refresh.
class TemplateProperty : public QObject
{
    Q_OBJECT
public:
    explicit TemplateProperty(QObject *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString value() const { return m_value; }
    void setValue(const QString &value) { m_value = value; }
    bool isVariable() const { return m_variable; }
    void setVariable(bool variable) { m_variable = variable; }
    bool isAnchored() const { return m_anchor; }
    void setAnchored(bool anchor) { m_anchor = anchor; }

    void markChanged() { m_changed = true; }
    // The changed flag; cleared by the call.
    bool takeChanged();

private:
    QString m_name;
    QString m_value;
    bool m_variable = false;
    bool m_anchor = true;
    bool m_changed = false;
};
