#pragma once

#include "reports/engine/ilsfilterclass.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class RpDataStorage;

// A named value of a report that the operator sets before it is generated. Expressions
// read value() by the parameter's objectName; query texts receive valueText().
class RpParameter : public QObject, public ILSFilterClass
{
    Q_OBJECT
    Q_INTERFACES(ILSFilterClass)
    Q_PROPERTY(bool needEditor READ needEditor WRITE setNeedEditor NOTIFY needEditorChanged)
    Q_PROPERTY(QStringList options READ options WRITE setOptions NOTIFY optionsChanged)
public:
    explicit RpParameter(QObject *parent = nullptr);

    // A parameter takes no children.
    bool addChild(QObject *child) override;
    QObject *child(int index) override;

    // Called once per preparation of the report, after its databases are connected.
    virtual bool prepare(RpDataStorage *storage, QString &errorString);
    using Answer = std::function<void(bool ok, const QString &errorString)>;
    // The same for a screen, whose databases are connected off the GUI thread: a
    // parameter that reads one reads there, and answer comes on the calling thread, never
    // after context is gone. Here: prepare, answered at once.
    virtual void prepareOffThread(RpDataStorage *storage, QObject *context, Answer answer);
    virtual QVariant value() const = 0;
    virtual void setValue(const QVariant &value) = 0;
    virtual QString valueText() const = 0;

    // Whether the report page shows an editor for the parameter.
    bool needEditor() const { return m_needEditor; }
    void setNeedEditor(bool needEditor);
    // Editor options, each "key=value".
    QStringList options() const { return m_options; }
    void setOptions(const QStringList &options);

signals:
    void needEditorChanged(bool needEditor);
    void optionsChanged(QStringList options);

private:
    bool m_needEditor = true;
    QStringList m_options;
};
