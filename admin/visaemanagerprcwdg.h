#pragma once

#include <QFrame>
#include <QPointer>

class QTableWidget;
class WemSettings;

// The table of the process manager: a program's path, its start parameters and its
// schedule (an empty choice), one row per program. "Сохранить" keeps the rows in the
// administrator settings under the panel's name; "Обновить" reads them back, as does
// every opening.
class VisaeManagerPrcwdg : public QFrame
{
    Q_OBJECT
public:
    explicit VisaeManagerPrcwdg(QWidget *parent = nullptr);

    // Where the rows are kept; reads them at once. Without settings nothing is kept.
    void setup(WemSettings *settings, const QString &group);
    QTableWidget *table() const { return m_table; }

public slots:
    void loadSettings();
    void saveSettings();
    void addProcess();
    void delProcess();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void appendRow(const QString &path, const QString &parameters);

    QTableWidget *m_table;
    QPointer<WemSettings> m_settings;
    QString m_group;
};
