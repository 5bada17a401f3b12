#pragma once

#include "propedit/pewbuttoneditor.h"

#include <QPointer>
#include <QStringList>

// Cell editor of a script row: the script editor opens by itself once the cell editor
// shows (from the event loop, not inside the show) and again on the button, on a working
// copy of the lines.
class PewScript : public PewButtonEditor
{
    Q_OBJECT
public:
    explicit PewScript(QWidget *parent = nullptr);

    void setScript(const QStringList &lines);
    QStringList script() const { return m_lines; }
    // The component whose variable set and parameter list the editor lists.
    void setObject(QObject *object);

public slots:
    void execExtEditor() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QStringList m_lines;
    // The component may go while the cell editor lives (another edit, a page closed).
    QPointer<QObject> m_object;
    bool m_opened = false;
};
