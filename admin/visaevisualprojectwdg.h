#pragma once

#include <QFrame>
#include <QPointer>

class QCheckBox;
class QLineEdit;
class VisualProject;

// The page of VisAEVisualProject: work place and full screen, written into the project
// and saved by "Сохранить настройки".
class VisAEVisualProjectWdg : public QFrame
{
    Q_OBJECT
public:
    explicit VisAEVisualProjectWdg(QWidget *parent = nullptr);

    void setProject(VisualProject *project);

private slots:
    void saveDBSettings();

private:
    QPointer<VisualProject> m_project;
    QLineEdit *m_place = nullptr;
    QCheckBox *m_fullScreen = nullptr;
};
