#pragma once

#include "admin/visaepanel.h"
#include "core/wemlink.h"

// The settings panel of the trend sets: its page edits the trend-set file of the graph
// controller that `graphCtrl` names ("trends.ini" in the working folder without one).
class VisAETrends : public VisAEPanel
{
    Q_OBJECT
    Q_PROPERTY(WemLink graphCtrl READ graphCtrl WRITE setGraphCtrl)
public:
    Q_INVOKABLE explicit VisAETrends(QObject *parent);
    Q_INVOKABLE VisAETrends();

    WemLink graphCtrl() const { return m_graphCtrl; }
    void setGraphCtrl(const WemLink &link) { m_graphCtrl = link; }

    bool canBeChildOf(Component *parent, int mode) override;
    void copyContentTo(Component *target) override;
    // A new VisAETrendsWidget on the controller's trend-set file.
    QWidget *createWidget() override;

private:
    WemLink m_graphCtrl;
};
