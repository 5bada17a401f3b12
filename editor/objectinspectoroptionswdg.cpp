/*
 * Shows three rows of font family and size boxes and carries their values to and from the
 * settings. The constructor builds the boxes, setSettings() fills them and keeps the settings
 * object, and save() writes the current texts back to that object. The row index ties everything
 * together: the boxes, the keys and the default names must stay in the same order.
 */
#include "editor/objectinspectoroptionswdg.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// Where one row's font is stored. The first two rows share key names and differ by group; the last
// two share the group and differ by key names, so neither part alone identifies a row.
struct FontKeys
{
    const char *title;
    const char *group;
    const char *nameKey;
    const char *sizeKey;
};

const FontKeys fontKeys[3] = {
    {"Инспектор проекта - шрифт", "ProjectInspector", "TreeFontName", "TreeFontSize"},
    {"Инспектор объекта - шрифт", "ObjectInspector", "TreeFontName", "TreeFontSize"},
    {"Шрифт редактора текста", "ObjectInspector", "TextEditorFontName", "TextEditorFontSize"},
};

// Family names used when the settings hold none, indexed like fontKeys.
const char *const defaultNames[3] = {"Sans Serif", "Sans Serif", "Courier"};

// A text missing from the list, such as size 13 or a font not installed, leaves the current entry
// unchanged.
void selectText(QComboBox *box, const QString &text)
{
    const int index = box->findText(text, Qt::MatchExactly);
    if (index >= 0)
        box->setCurrentIndex(index);
}

QLabel *fixedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Keeps the label at its natural size, so spare width in the row does not go to it.
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

} // namespace

ObjectInspectorOptionsWdg::ObjectInspectorOptionsWdg(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->addWidget(createFontGroups());
    layout->addStretch();
}

QWidget *ObjectInspectorOptionsWdg::createFontGroups()
{
    auto *groups = new QWidget(this);
    auto *layout = new QVBoxLayout(groups);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    const QStringList families = QFontDatabase().families(QFontDatabase::Any);
    const QStringList sizes = QStringLiteral("6,7,8,9,10,11,12,14,16,18,20").split(QLatin1Char(','));
    for (int i = 0; i < 3; ++i) {
        // The titles are Cyrillic and need UTF-8 decoding; the settings keys are plain Latin-1.
        auto *box = new QGroupBox(QString::fromUtf8(fontKeys[i].title), groups);
        auto *row = new QHBoxLayout(box);
        row->addWidget(fixedLabel(QStringLiteral("Название:"), box));
        m_family[i] = new QComboBox(box);
        m_family[i]->addItems(families);
        row->addWidget(m_family[i]);
        row->addSpacing(10);
        row->addWidget(fixedLabel(QStringLiteral("Размер:"), box));
        m_size[i] = new QComboBox(box);
        m_size[i]->setFixedWidth(50);
        m_size[i]->addItems(sizes);
        row->addWidget(m_size[i]);
        layout->addWidget(box);
    }
    return groups;
}

QComboBox *ObjectInspectorOptionsWdg::familyBox(int group) const
{
    // Rows run from 0 to 2; other numbers give null, which the caller must expect.
    return group >= 0 && group < 3 ? m_family[group] : nullptr;
}

QComboBox *ObjectInspectorOptionsWdg::sizeBox(int group) const
{
    return group >= 0 && group < 3 ? m_size[group] : nullptr;
}

void ObjectInspectorOptionsWdg::setSettings(QSettings *settings)
{
    // A null argument keeps the settings object given earlier, and the boxes stay as they are.
    if (!settings)
        return;
    m_settings = settings;
    for (int i = 0; i < 3; ++i) {
        settings->beginGroup(QString::fromLatin1(fontKeys[i].group));
        selectText(m_family[i], settings->value(QString::fromLatin1(fontKeys[i].nameKey),
                                                QString::fromLatin1(defaultNames[i])).toString());
        // Going through a number accepts a size stored as text or as an integer; a missing one
        // becomes 10.
        selectText(m_size[i], QString::number(settings->value(QString::fromLatin1(fontKeys[i].sizeKey), 10).toInt()));
        // Must match beginGroup, or the next row's group would nest inside this one.
        settings->endGroup();
    }
}

void ObjectInspectorOptionsWdg::save()
{
    // Before setSettings() has supplied an object there is nowhere to write, so the call does
    // nothing.
    if (!m_settings)
        return;
    for (int i = 0; i < 3; ++i) {
        m_settings->beginGroup(QString::fromLatin1(fontKeys[i].group));
        m_settings->setValue(QString::fromLatin1(fontKeys[i].nameKey), m_family[i]->currentText());
        // The size is stored as text, which setSettings() converts back to a number.
        m_settings->setValue(QString::fromLatin1(fontKeys[i].sizeKey), m_size[i]->currentText());
        m_settings->endGroup();
    }
}
