#pragma once

#include "core/guardedinterface.h"

#include <QList>
#include <QObject>

class EqDynamicParameter;
class IWemCurrentTag;

// A unit's settings table: the rows its devices declared, in their order, and the
// current tags of the unit's provider that they read and write.
class EqDynamicParameters : public QObject
{
    Q_OBJECT
public:
    explicit EqDynamicParameters(QObject *parent = nullptr);
    ~EqDynamicParameters() override;

    // Takes ownership of the row.
    void append(EqDynamicParameter *row);
    // Not owned; may be null (then every row stays unbound). The provider may go while a
    // settings window is open (the project stopped): the rows then unbind.
    void setCurrentTag(IWemCurrentTag *tags);
    IWemCurrentTag *currentTag() const { return m_currentTag.get(); }

    void resetTags();
    void refresh();

    const QList<EqDynamicParameter *> &rows() const { return m_rows; }
    int rowCount() const { return m_rows.size(); }
    // Null outside the rows.
    EqDynamicParameter *row(int index) const { return m_rows.value(index, nullptr); }

private:
    QList<EqDynamicParameter *> m_rows;
    GuardedInterface<IWemCurrentTag> m_currentTag;
};
