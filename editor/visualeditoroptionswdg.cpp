/*
 * Edits the grid steps and the snapping switch: setSettings() fills the two spin boxes and the
 * check box from the settings, and save() writes their values back under the same group and keys.
 * Edits stay in the widgets until save() is called, which does nothing before setSettings() has
 * received an object.
 */
#include "editor/visualeditoroptionswdg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString visualEditorOptionsGroup = QStringLiteral("VisualEditor");

QSpinBox *stepBox(QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    // The editor divides by the step: 0 cannot be chosen here.
    box->setRange(1, 99);
    return box;
}

} // namespace

VisualEditorOptionsWdg::VisualEditorOptionsWdg(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    auto *grid = new QGridLayout;
    grid->setSpacing(4);
    grid->setColumnStretch(0, 0);
    grid->setColumnStretch(1, 1);
    m_stepX = stepBox(this);
    m_stepY = stepBox(this);
    grid->addWidget(new QLabel(QStringLiteral("Сетка X"), this), 0, 0);
    grid->addWidget(m_stepX, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Сетка Y"), this), 1, 0);
    grid->addWidget(m_stepY, 1, 1);
    layout->addLayout(grid);
    auto *below = new QVBoxLayout;
    below->setSpacing(4);
    m_snap = new QCheckBox(QStringLiteral("Прилипать"), this);
    below->addWidget(m_snap);
    below->addStretch();
    layout->addLayout(below);
}

void VisualEditorOptionsWdg::setSettings(QSettings *settings)
{
    if (!settings)
        return;
    // Kept for save(), so the settings object must outlive the last call of it.
    m_settings = settings;
    settings->beginGroup(visualEditorOptionsGroup);
    // A missing key shows 4. The spin box clamps to its range: a stored 0 shows as 1, and the next
    // save() writes that 1.
    m_stepX->setValue(settings->value(QStringLiteral("GridStepX"), 4).toInt());
    m_stepY->setValue(settings->value(QStringLiteral("GridStepY"), 4).toInt());
    m_snap->setChecked(settings->value(QStringLiteral("GridEnabled"), true).toBool());
    // The object is the caller's: with the group left open, its later keys would land below this
    // one.
    settings->endGroup();
}

void VisualEditorOptionsWdg::save()
{
    if (!m_settings)
        return;
    m_settings->beginGroup(visualEditorOptionsGroup);
    m_settings->setValue(QStringLiteral("GridStepX"), m_stepX->value());
    m_settings->setValue(QStringLiteral("GridStepY"), m_stepY->value());
    m_settings->setValue(QStringLiteral("GridEnabled"), m_snap->isChecked());
    m_settings->endGroup();
}
