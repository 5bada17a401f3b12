/*
 * Collects a search pattern and the ticked options and hands both out; the search itself is left
 * to whoever receives the signals or runs the dialog. The check boxes are the store of the
 * options: a box's index in m_boxes is the option's number, and setOptions and options copy
 * between the boxes and an Options value. The compact and extended forms differ in whether the
 * tabs and the button bar are hidden, which extMode switches for both together.
 */
#include "app/searchvisualdialog.h"

#include "core/wemfunctions.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const int partSpacing = 3;
const int dialogMinimumWidth = 400;
const int separatorHeight = 10;

// Indexed by Options::Option, so the order must follow the enum. Entries 7 to 10 repeat the
// captions of 2 to 5, as they stand on the other tab.
const char *const optionCaptions[SearchVisualDialog::Options::Count] = {
    "Название начинается с",
    "Название",
    "Метка",
    "Теги",
    "Название визуального",
    "Название оборудования",
    "Показывать точку привязки",
    "Метка",
    "Теги",
    "Название визуального",
    "Название оборудования",
};

QPushButton *barButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    // Enter belongs to the dialog (accept), not to whichever button had the focus last.
    button->setAutoDefault(false);
    return button;
}
} // namespace

bool SearchVisualDialog::Options::anyControlOption() const
{
    return at(CtrlLabel) || at(CtrlTags) || at(CtrlVisualName) || at(CtrlEquipmentName);
}

SearchVisualDialog::SearchVisualDialog(QWidget *parent)
    : QDialog(parent)
{
    // The boxes are made without a parent; adding one to a page's layout below gives it its owner.
    // Options 0 to 5 and 7 to 10 are added by loops over the enum, 6 by itself under the line, so
    // a new option outside these ranges would be neither shown nor owned.
    for (int i = 0; i < Options::Count; ++i)
        m_boxes[size_t(i)] = new QCheckBox(QString::fromUtf8(optionCaptions[i]));

    auto *patternRow = new QHBoxLayout;
    m_pattern = new QLineEdit(this);
    auto *gear = barButton(QString(), this);
    gear->setIcon(QIcon(loadMaskedPixmap(QStringLiteral(":/images/gear32.bmp"))));
    connect(gear, &QPushButton::released, this, &SearchVisualDialog::extMode);
    patternRow->addWidget(m_pattern);
    patternRow->addWidget(gear);

    m_tabs = new QTabWidget(this);
    auto *equipmentPage = new QWidget;
    auto *equipmentLayout = new QVBoxLayout(equipmentPage);
    equipmentLayout->setSpacing(partSpacing);
    for (int i = Options::TitleStart; i <= Options::EquipmentName; ++i)
        equipmentLayout->addWidget(m_boxes[size_t(i)]);
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(separatorHeight);
    equipmentLayout->addWidget(line);
    equipmentLayout->addWidget(m_boxes[Options::ShowAnchor]);
    equipmentLayout->addStretch();
    m_tabs->addTab(equipmentPage, QStringLiteral("Оборудование"));
    auto *controlPage = new QWidget;
    auto *controlLayout = new QVBoxLayout(controlPage);
    controlLayout->setSpacing(partSpacing);
    for (int i = Options::CtrlLabel; i <= Options::CtrlEquipmentName; ++i)
        controlLayout->addWidget(m_boxes[size_t(i)]);
    controlLayout->addStretch();
    m_tabs->addTab(controlPage, QStringLiteral("Управление"));
    // The other boxes start unchecked, so options() of a new dialog equals a default Options.
    m_boxes[Options::TitleStart]->setChecked(true);

    m_buttonBar = new QFrame(this);
    auto *barLayout = new QHBoxLayout(m_buttonBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    auto *help = barButton(QString(), m_buttonBar);
    help->setIcon(QIcon(QStringLiteral(":/images/query_message_icon.ico")));
    auto *next = barButton(QStringLiteral("Найти следующий (F3)"), m_buttonBar);
    auto *findButton = barButton(QStringLiteral("Найти"), m_buttonBar);
    barLayout->addWidget(help);
    barLayout->addStretch();
    barLayout->addWidget(next);
    barLayout->addWidget(findButton);
    connect(help, &QPushButton::released, this, &SearchVisualDialog::showHelp);
    // Signal to signal: unlike find, this passes the receiver no pattern or options.
    connect(next, &QPushButton::released, this, &SearchVisualDialog::findNext);
    connect(findButton, &QPushButton::released, this, &SearchVisualDialog::find);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(partSpacing);
    layout->addLayout(patternRow);
    layout->addWidget(m_tabs);
    layout->addWidget(m_buttonBar);

    setWindowTitle(QStringLiteral("Поиск"));
    setMinimumWidth(dialogMinimumWidth);
    placeWidgetOver(this, parent, 0);
}

void SearchVisualDialog::setPattern(const QString &pattern)
{
    m_pattern->setText(pattern);
}

QString SearchVisualDialog::pattern() const
{
    return m_pattern->text();
}

void SearchVisualDialog::setOptions(const Options &options)
{
    for (int i = 0; i < Options::Count; ++i)
        m_boxes[size_t(i)]->setChecked(options.at(i));
}

SearchVisualDialog::Options SearchVisualDialog::options() const
{
    Options options;
    for (int i = 0; i < Options::Count; ++i)
        options.set(i, m_boxes[size_t(i)]->isChecked());
    return options;
}

// Null outside the range: 10 gives the last box, 11 (Count) and -1 give null.
QCheckBox *SearchVisualDialog::optionBox(int option) const
{
    return option >= 0 && option < Options::Count ? m_boxes[size_t(option)] : nullptr;
}

void SearchVisualDialog::find()
{
    emit findFirst(pattern(), options());
}

void SearchVisualDialog::extMode()
{
    // isHidden, not isVisible: the form is switched before the dialog is on screen too.
    const bool extended = !m_tabs->isHidden();
    m_tabs->setVisible(!extended);
    m_buttonBar->setVisible(!extended);
    // Measured after both parts are switched, because a layout leaves hidden widgets out of its
    // size hint; measured earlier, it would fix the height of the form just left. The width may
    // still change.
    setFixedHeight(sizeHint().height());
}

void SearchVisualDialog::showHelp()
{
    // A window of the dialog's own: usable while the dialog runs modally, and gone with it.
    auto *help = new QTextBrowser(this);
    help->setWindowFlags(Qt::Window);
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->setWindowTitle(QStringLiteral("Справка - Поиск"));
    help->setSource(QUrl(QStringLiteral("qrc:/text/help_search_visual.html")));
    help->show();
}

void SearchVisualDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The constructor hides nothing, so unless the form was switched earlier, the first showing
    // finds it extended and this call makes it compact.
    extMode();
    m_pattern->setFocus();
}

void SearchVisualDialog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Sends no findFirst; pattern() and options() can still be read after acceptance, since
        // the widgets keep their state.
        accept();
        return;
    case Qt::Key_Escape:
    case Qt::Key_Cancel:
        reject();
        return;
    default:
        event->ignore();
        return;
    }
}
