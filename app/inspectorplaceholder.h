#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

// Stands in for the project inspector until the editor exists: a plain window that says
// so, names the project the program would open, and can run that project, so that the
// program keeps a window after an auto-run that failed.
class InspectorPlaceholder : public QWidget
{
    Q_OBJECT
public:
    explicit InspectorPlaceholder(QWidget *parent = nullptr);

    void setProjectFile(const QString &path);
    QString projectFile() const { return m_projectFile; }

    QPushButton *runButton() const { return m_run; }
    QPushButton *closeButton() const { return m_close; }
    QLabel *textLabel() const { return m_text; }

signals:
    void runProject();

private:
    QString m_projectFile;
    QLabel *m_text;
    QPushButton *m_run;
    QPushButton *m_close;
};
