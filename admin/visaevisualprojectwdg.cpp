/*
 * Edits two settings of a project: the fields are filled once by setProject(), and edits stay in
 * the widgets until the save button writes both into the project and has it save them.
 */
#include "admin/visaevisualprojectwdg.h"

#include "app/visualproject.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

VisAEVisualProjectWdg::VisAEVisualProjectWdg(QWidget *parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Sunken);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setColumnStretch(1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Рабочее место"), this), 0, 0, Qt::AlignRight);
    m_place = new QLineEdit(this);
    grid->addWidget(m_place, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Во весь экран"), this), 1, 0, Qt::AlignRight);
    m_fullScreen = new QCheckBox(this);
    grid->addWidget(m_fullScreen, 1, 1);
    grid->setRowStretch(3, 1);
    auto *save = new QPushButton(QStringLiteral("Сохранить настройки"), this);
    connect(save, &QPushButton::clicked, this, &VisAEVisualProjectWdg::saveDBSettings);
    grid->addWidget(save, 4, 0, 1, 2, Qt::AlignRight);
}

void VisAEVisualProjectWdg::setProject(VisualProject *project)
{
    // The project is held weakly, so a click on save after it has gone does nothing. With null the
    // fields keep what they showed.
    m_project = project;
    if (!project)
        return;
    m_fullScreen->setChecked(project->runInFullScreen());
    m_place->setText(project->place());
}

void VisAEVisualProjectWdg::saveDBSettings()
{
    if (!m_project)
        return;
    // Both values must be in the project before saveSettings() is called.
    m_project->setRunInFullScreen(m_fullScreen->isChecked());
    m_project->setPlace(m_place->text());
    m_project->saveSettings();
}
