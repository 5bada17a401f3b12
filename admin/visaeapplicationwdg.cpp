/*
 * Shows a project's settings in plain controls and writes them back together. setProject loads the
 * controls once; they do not follow later changes of the project. saveSettings first logs a change
 * of the access switches, while the project still holds the old values, then passes the controls
 * to the project and has it store them. The editor and options buttons only emit signals, which
 * whoever creates the page has to connect.
 */
#include "admin/visaeapplicationwdg.h"

#include "app/visualproject.h"
#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/wemuser.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Appends a row with a caption and an edit to the layout and returns the edit for the caller to
// keep. The parent owns both widgets, so nothing has to be deleted by hand.
QLineEdit *labelledEdit(QVBoxLayout *layout, const QString &caption, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(caption, parent);
    // Shows the caption letter by letter; the default format would render a text that looks like
    // markup.
    label->setTextFormat(Qt::PlainText);
    row->addWidget(label);
    auto *edit = new QLineEdit(parent);
    row->addWidget(edit);
    layout->addLayout(row);
    return edit;
}

} // namespace

VisAEApplicationWdg::VisAEApplicationWdg(QWidget *parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Sunken);
    auto *layout = new QVBoxLayout(this);
    m_place = labelledEdit(layout, QStringLiteral("Рабочее место"), this);
    layout->addSpacing(10);
    m_useUserEx = new QCheckBox(QStringLiteral("Расширенный контроль доступа (UserEx)"), this);
    layout->addWidget(m_useUserEx);
    m_logUserEx = new QCheckBox(QStringLiteral("Логирование действий (UserExLog)"), this);
    layout->addWidget(m_logUserEx);
    layout->addSpacing(10);
    m_fullScreen = new QCheckBox(QStringLiteral("Полноэкранный режим"), this);
    layout->addWidget(m_fullScreen);
    layout->addSpacing(10);
    m_useScrollArea = new QCheckBox(QStringLiteral("ScrollArea режим"), this);
    layout->addWidget(m_useScrollArea);
    m_scrollX = labelledEdit(layout, QStringLiteral("Scroll по оси X: "), this);
    m_scrollY = labelledEdit(layout, QStringLiteral("Scroll по оси Y: "), this);
    // A size is a count of pixels: a sign or a letter would be saved as 0.
    for (QLineEdit *edit : {m_scrollX, m_scrollY})
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), edit));
    layout->addSpacing(10);
    auto *save = new QPushButton(QStringLiteral("Сохранить настройки"), this);
    connect(save, &QPushButton::clicked, this, &VisAEApplicationWdg::saveSettings);
    layout->addWidget(save);
    layout->addStretch(1);
    auto *editor = new QPushButton(QStringLiteral("Запустить редактор"), this);
    // One signal is connected to another here, so the page can ask for the editor without knowing
    // the controller.
    connect(editor, &QPushButton::clicked, this, &VisAEApplicationWdg::runEditor);
    layout->addWidget(editor);
    auto *options = new QPushButton(QStringLiteral("Настройки приложения"), this);
    connect(options, &QPushButton::clicked, this, &VisAEApplicationWdg::showApplicationSettings);
    layout->addWidget(options);
}

void VisAEApplicationWdg::setProject(VisualProject *project)
{
    // Kept before the null check, so that a null project also cuts the page off from an earlier
    // one.
    m_project = project;
    if (!project)
        return;
    m_place->setText(project->place());
    m_useUserEx->setChecked(project->useUserEx());
    m_logUserEx->setChecked(project->logUserEx());
    m_fullScreen->setChecked(project->runInFullScreen());
    m_useScrollArea->setChecked(project->useScrollArea());
    m_scrollX->setText(QString::number(project->scrollAreaSize().width()));
    m_scrollY->setText(QString::number(project->scrollAreaSize().height()));
}

void VisAEApplicationWdg::saveSettings()
{
    // The project may have been deleted while the page was open. The guarded pointer is null then
    // and the click does nothing.
    if (!m_project)
        return;
    // Who switched the access control or its log off (or on) must be traceable.
    if (m_project->useUserEx() != m_useUserEx->isChecked() || m_project->logUserEx() != m_logUserEx->isChecked()) {
        WemUser *user = m_project->user();
        // A user of kind 0 is treated like no user at all: the log line says "(никто)" for both.
        const QString who = user && user->kind != 0 ? user->name : QStringLiteral("(никто)");
        // Has to come before the setters below. The value left of each arrow is read from the
        // project and the one on the right from the check box, so a switch being turned off reads
        // "1 -> 0".
        logWarning(QStringLiteral("%1: UseUserEx %2 -> %3, LogUserEx %4 -> %5, пользователь %6")
                       .arg(filetext::cut(m_project->fullName()))
                       .arg(m_project->useUserEx())
                       .arg(m_useUserEx->isChecked())
                       .arg(m_project->logUserEx())
                       .arg(m_logUserEx->isChecked())
                       .arg(who),
                   WEM_SENDER);
    }
    m_project->setPlace(m_place->text());
    m_project->setUseUserEx(m_useUserEx->isChecked());
    m_project->setLogUserEx(m_logUserEx->isChecked());
    m_project->setRunInFullScreen(m_fullScreen->isChecked());
    m_project->setUseScrollArea(m_useScrollArea->isChecked());
    // An empty edit passes the validator and toInt gives 0 for it: a blank X with "800" in Y
    // stores a size of 0 by 800. At most six digits can be typed, which stays well inside an int.
    m_project->setScrollAreaSize(QSize(m_scrollX->text().toInt(), m_scrollY->text().toInt()));
    // Comes last, so that the one call stores the values set above.
    m_project->saveSettings();
}
