#pragma once

#include "reports/designer/reportmodelobject.h"

#include <QPointer>

class RpGraphicObject;

// The node of a memo or a shape; it becomes unbound by itself when the object goes.
class RMOMemo : public ReportModelObject
{
    Q_OBJECT
public:
    explicit RMOMemo(QObject *parent = nullptr);

    QObject *reportObject() const override;
    void setReportObject(QObject *object) override;
    bool isConsistent() const override { return !m_object.isNull(); }
    QString displayText() const override;

private:
    QPointer<RpGraphicObject> m_object;
};
