#pragma once

#include "admin/visaepanel.h"
#include "core/wemlink.h"

// The page that sets the reports folder of a linked report page of the running project,
// stores it in the project settings and writes a starting "reports.ini" into it.
class VisAEReportPage : public VisAEPanel
{
    Q_OBJECT
    Q_PROPERTY(WemLink reportPage READ reportPage WRITE setReportPage NOTIFY reportPageChanged)
public:
    Q_INVOKABLE explicit VisAEReportPage(QObject *parent);
    Q_INVOKABLE VisAEReportPage();

    WemLink reportPage() const { return m_reportPage; }
    // Emits reportPageChanged on every call.
    void setReportPage(const WemLink &link);

    bool canBeChildOf(Component *parent, int mode) override;
    void copyContentTo(Component *target) override;
    QWidget *createWidget() override;

signals:
    void reportPageChanged();

private:
    WemLink m_reportPage;
};
