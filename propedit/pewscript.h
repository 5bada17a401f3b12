#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

// Cell editor of a script row: one button "Редактировать". The script editor opens by
// itself once the cell editor shows (from the event loop, not inside the show) and again
// on the button. "Ok" takes the dialog's lines and emits commitData(); anything else
// emits cancel() and keeps the lines.
class PewScript : public QWidget
{
    Q_OBJECT
public:
    explicit PewScript(QWidget *parent = nullptr);

    void setScript(const QStringList &lines);
    QStringList script() const { return m_lines; }
    // The component whose variable set and parameter list the editor lists.
    void setObject(QObject *object);

signals:
    void commitData();
    void cancel();

public slots:
    void execExtEditor();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QStringList m_lines;
    // The component may go while the cell editor lives (another edit, a page closed).
    QPointer<QObject> m_object;
    bool m_opened = false;
};
