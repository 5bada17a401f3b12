#pragma once

#include <QWidget>

class QComboBox;
class QSettings;

// The page "Инспектор объекта" of the program's options: the fonts of the project
// inspector's tree, of the object inspector's tree and of its text editor.
class ObjectInspectorOptionsWdg : public QWidget
{
    Q_OBJECT
public:
    explicit ObjectInspectorOptionsWdg(QWidget *parent = nullptr);

    // Selects the stored fonts; a name or size not among the items leaves its box as it
    // is. Null leaves the page as it is.
    void setSettings(QSettings *settings);
    void save();

    // The family and size boxes of group 0 (project inspector), 1 (object inspector) and
    // 2 (text editor).
    QComboBox *familyBox(int group) const;
    QComboBox *sizeBox(int group) const;

private:
    QWidget *createFontGroups();

    QSettings *m_settings = nullptr;
    QComboBox *m_family[3] = {};
    QComboBox *m_size[3] = {};
};
