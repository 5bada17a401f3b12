#pragma once

#include <QFrame>
#include <QPointer>

class QCheckBox;
class QLineEdit;
class VisualProject;

// The page of VisAEApplication. Its controls change nothing until "Сохранить настройки":
// then they are written into the project, which saves its settings.
class VisAEApplicationWdg : public QFrame
{
    Q_OBJECT
public:
    explicit VisAEApplicationWdg(QWidget *parent = nullptr);

    // Fills the controls from the project; null leaves them empty and saving inert.
    void setProject(VisualProject *project);

signals:
    void runEditor();
    void showApplicationSettings();

private slots:
    void saveSettings();

private:
    QPointer<VisualProject> m_project;
    QLineEdit *m_place = nullptr;
    QCheckBox *m_useUserEx = nullptr;
    QCheckBox *m_logUserEx = nullptr;
    QCheckBox *m_fullScreen = nullptr;
    QCheckBox *m_useScrollArea = nullptr;
    QLineEdit *m_scrollX = nullptr;
    QLineEdit *m_scrollY = nullptr;
};
