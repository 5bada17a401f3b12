#pragma once

#include <QWidget>

class QCheckBox;
class QSettings;
class QSpinBox;

// The page "Визуальный редактор" of the program's options: the grid steps and the
// snapping of the visual editor, which reads them when the settings are applied.
class VisualEditorOptionsWdg : public QWidget
{
    Q_OBJECT
public:
    explicit VisualEditorOptionsWdg(QWidget *parent = nullptr);

    // Shows the stored values; null leaves the page as it is.
    void setSettings(QSettings *settings);

    QSpinBox *stepX() const { return m_stepX; }
    QSpinBox *stepY() const { return m_stepY; }
    QCheckBox *snapping() const { return m_snap; }

public slots:
    void save();

private:
    QSettings *m_settings = nullptr;
    QSpinBox *m_stepX = nullptr;
    QSpinBox *m_stepY = nullptr;
    QCheckBox *m_snap = nullptr;
};
