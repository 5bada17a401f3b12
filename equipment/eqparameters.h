#pragma once

#include "core/wemparameter.h"
#include "equipment/eqbase.h"

#include <QChar>
#include <QVariant>
#include <QVector>

// A titled table of named plant parameters, each bound to one tag of the data provider,
// with its own display rules: decimals, texts of the raw values, and an arithmetic
// transform between the raw and the shown value. The model behind the parameter table
// panel and the parameter slots of the scheme labels; it sits directly in an equipment
// group.
//
// Unlike a variable set it keeps no values: a refresh only resolves the tag indexes, and
// the provider's values are read and written when a caller asks.
class EqParameters : public EqBase
{
    Q_OBJECT
    Q_PROPERTY(QChar tagRootId READ tagRootId WRITE setTagRootId)
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(WemParameterList parameters READ parameters WRITE setParameters)
public:
    enum ParameterKind {
        NoParameter = 0,
        HeadingParameter = 1, // a name without a tag
        TagParameter = 2,
    };

    Q_INVOKABLE explicit EqParameters(QObject *parent = nullptr);

    QChar tagRootId() const { return m_tagRootId; }
    QString title() const { return m_title; }
    WemParameterList parameters() const { return m_parameters; }

    int parameterCount() const { return m_parameters.size(); }
    // Empty outside the list.
    QString parameterName(int i) const;
    int parameterKind(int i) const;
    // The provider is ready and the parameter's tag was found.
    bool isParameterOnline(int i) const;
    // The tag's value as an int; 0 while offline.
    int parameterValue(int i) const;
    // The value as the operator sees it: a string tag's text; else the text of the raw
    // value in the value list; else the number, through the transform when it is not
    // negative, with the parameter's decimals. Empty while offline.
    QString parameterText(int i) const;
    // For a parameter with a tag: its value texts, or the text "0" when it has none;
    // else invalid.
    QVariant parameterValueList(int i) const;
    // Writes an entered value at once. A numeric tag takes only a number (the decimal
    // comma counts as a point; an int tag gets it rounded); a text that is no number is
    // refused and nothing is written. Refused while offline. True when the value went to
    // the provider. *written (when given) gets the value as it went, in the parameter's
    // own units: the rounded whole number of an int tag, the number of a decimal one.
    bool setParameterValue(int i, const QVariant &v, QString *written = nullptr);
    // The full tag name of every parameter's tag, in order (headings included).
    QStringList tagNames() const;
    // The tag root character replaced by the effective root; then a name with ";" in it
    // is taken as written (without the marks), any other is put under the tag path.
    QString fullTagName(const QString &tagName) const;

    void replaceInName(const QString &from, const QString &to, int flags) override;
    // Flag 7: the object name; flag 4: the full tag names.
    void matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result) override;
    void start(ProcessController *controller) override;
    void copyContentTo(Component *target) override;
    bool canBeChildOf(Component *parent, int mode) override;

public slots:
    // Looks up the tags not yet looked up; reads no value.
    void refreshState();
    void setTagRootId(QChar id) { m_tagRootId = id; }
    void setTitle(const QString &title) { m_title = title; }
    // Takes effect at the next start.
    void setParameters(const WemParameterList &parameters);

private:
    // The tag index of parameter i when it is online; else -1.
    int onlineIndex(int i) const;

    QChar m_tagRootId = QLatin1Char('^');
    QString m_title;
    WemParameterList m_parameters;
    // One per parameter of the last start: -2 not looked up, -1 absent, else the index.
    QVector<int> m_tagIndexes;
};
