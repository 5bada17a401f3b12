#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class Component;
class StepLogger;
class TemplateAction;
class TemplateParametr;
class TemplateProperty;

// One "object" of a component template: the class and name of one component, the
// property values and actions to give it, its own parameters, the condition that switches
// it on, and its child parts (its QObject children). The parts of a template hang under
// an invisible root part; log lines of any part travel up to the root.
class TemplatePart : public QObject
{
    Q_OBJECT
public:
    explicit TemplatePart(QObject *parent = nullptr);
    ~TemplatePart() override;

    QString className() const { return m_className; }
    void setClassName(const QString &className) { m_className = className; }
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    QString enableCondition() const { return m_enable; }
    // The parts own the records handed to them.
    const QList<TemplateParametr *> &parameters() const { return m_parameters; }
    void addParameter(TemplateParametr *parameter);
    const QList<TemplateProperty *> &properties() const { return m_properties; }
    void addProperty(TemplateProperty *property);
    const QList<TemplateAction *> &actions() const { return m_actions; }
    void addAction(TemplateAction *action);
    // The component made for or bound to this part; null once it is gone.
    Component *component() const;
    void setComponent(Component *component);

    void connectLogger(StepLogger *logger);
    QString displayTitle() const;
    int childPartCount() const;
    TemplatePart *childPart(int index) const;
    TemplatePart *childPartByName(const QString &name) const;
    void setCommand(const QString &name, const QString &text);
    QString parentPath() const;
    bool isEnabled() const;
    QString substitute(const QString &text) const;
    QString variableValue(const QString &name) const;
    bool setVariable(const QString &name, const QString &value);
    bool createComponent(Component *parent);
    void refreshComponent();
    Component *resolveLinkPath(const QString &path) const;
    static void setLinkProperty(Component *component, const QString &property, Component *target);
    void setLinkProperty(Component *component, const QString &property, const QString &path) const;
    void setPropertyFromText(Component *component, const QString &name, const QString &text,
                             bool anchor) const;
    TemplatePart *findPartByPath(const QString &path) const;
    void markChanged();
    void markAllChanged();
    void forgetComponents();
    void clear();

    bool checkComponent(Component *component);
    bool matchValue(const QVariant &actual, const QVariant &pattern);
    bool checkLink(const QString &pattern, const QVariant &actual);
    bool applyCommand(const QString &name, const QVariant &value);
    static void nextToken(const QString &pattern, QString &variable, QString &literal, int &position);

signals:
    void loggerUp();
    void loggerDown();
    void loggerMessage(QString message);

private:
    QString m_className;
    QString m_title;
    QString m_enable = QStringLiteral("1");
    QList<TemplateParametr *> m_parameters;
    QList<TemplateProperty *> m_properties;
    QList<TemplateAction *> m_actions;
    QPointer<Component> m_component;
};
