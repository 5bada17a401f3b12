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
    // The title, or the name when the title is empty, as a page shows it: within the
    // display bound.
    QString displayTitle() const;
    int childPartCount() const;
    TemplatePart *childPart(int index) const;
    TemplatePart *childPartByName(const QString &name) const;
    void setCommand(const QString &name, const QString &text);
    QString parentPath() const;
    bool isEnabled() const;
    // References to a variable whose value leads back to itself are left in place once
    // that variable has been replaced, so a self-referring parameter cannot hang it. A
    // text that would grow longer than maxSubstitutedLength is refused: empty, and
    // tooLong (where given) names the parameter whose value made it so.
    QString substitute(const QString &text, QString *tooLong = nullptr) const;
    // Far above any value a template writes; values that each hold the next parameter
    // twice double the text with every parameter, and 24 of them held "Создать" for
    // minutes.
    static constexpr int maxSubstitutedLength = 1 << 20;
    QString variableValue(const QString &name) const;
    QString variableValue(QStringView name) const;
    bool setVariable(const QString &name, const QString &value);
    // Makes the components of this part and its subtree, under the parent when one is
    // given. On failure nothing stays: what this call made is deleted, the parts keep the
    // components they had before, and lastError() tells which part and class failed.
    bool createComponent(Component *parent);
    // The text of the last failed creation started on this part ("Создание компонента:
    // %1. Класс не найден: %2.", "Ошибка создание компонента: %1. Класс: %2.", a
    // substitution refused, naming the parameter, or a value the property cannot take,
    // naming the property); empty after a successful one.
    QString lastError() const { return m_lastError; }
    // Writes the due property values and adds the actions, in this part and its subtree;
    // true when that changed any component (a value that differs, an action added).
    bool refreshComponent();
    Component *resolveLinkPath(const QString &path) const;
    // The set* operations return whether the component's value changed.
    static bool setLinkProperty(Component *component, const QString &property, Component *target);
    bool setLinkProperty(Component *component, const QString &property, const QString &path) const;
    bool setPropertyFromText(Component *component, const QString &name, const QString &text,
                             bool anchor) const;
    TemplatePart *findPartByPath(const QString &path) const;
    void markChanged();
    void markAllChanged();
    void forgetComponents();
    void clear();

    // Checks the component and its subtree against this part and its child parts, reads
    // the variables back out of the property values and binds the parts on success. The
    // steps go to the log, password values masked.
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
    // The component whose check against this part is under way; a link back to this part
    // meanwhile matches only it.
    QPointer<Component> m_checking;
    QString m_lastError;

    struct Creation;
    bool createTree(Component *parent, Creation &creation);
    bool refersToItself(const QString &name) const;
    // Why a substitution of the part's values or of its condition is refused; empty when
    // none is.
    QString substitutionRefusal() const;
    QString refusalText(const QString &parameter) const;
    // Why the text may not be written to the component's property of that name: an
    // enumeration given neither by a key nor by the number of one, a font family longer
    // than the project reader takes. Empty when it may, and for a property the component
    // lacks.
    QString valueRefusal(Component *component, const QString &name, const QString &text) const;
    // The first such refusal among the part's property values, substituted.
    QString valuesRefusal(Component *component) const;
    TemplatePart *rootPart() const;
};
