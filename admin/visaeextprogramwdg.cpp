/*
 * Keeps a map of program entries, mirrors it in a list widget and starts the program that is
 * double-clicked. Showing the page runs readFile and then loadExtProgr; adding and deleting change
 * the map and the list; hiding runs writeFile, which saves the edits. m_fileRead carries the
 * outcome of the read to the write, which refuses when it is false. A list item leads back to its
 * map entry by the name held in its edit role.
 */
#include "admin/visaeextprogramwdg.h"

#include "admin/processes/winprocess.h"
#include "admin/settingsfileread.h"
#include "admin/visaeextprogramadd.h"
#include "core/captionitem.h"
#include "core/classlogger.h"
#include "core/cp1251.h"
#include "core/programprocess.h"
#include "core/settingsfile.h"
#include "core/wemmodal.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// The file keeps its texts as Windows-1251 bytes. A text that code page cannot hold is
// stored as plain text instead, so that it is not lost to question marks.
QVariant storedText(const QString &text)
{
    // Encodes and decodes again: a text the code page holds comes back equal, while one with a
    // Chinese character, for example, does not and is stored as a string.
    const QByteArray bytes = toCp1251(text);
    if (fromCp1251(bytes) == text)
        return bytes;
    return text;
}

QString readText(const QSettings &file, const QString &key)
{
    // The stored type tells the two forms apart. A missing key gives an invalid variant and so an
    // empty string.
    const QVariant value = file.value(key);
    if (value.type() == QVariant::ByteArray)
        return fromCp1251(value.toByteArray());
    return value.toString();
}

} // namespace

VisAEExtProgramWdg::VisAEExtProgramWdg(QWidget *parent)
    : QFrame(parent)
    , m_addDialog(new VisAEExtProgramAdd(this))
    , m_list(new QListWidget(this))
    , m_refresh(new QPushButton(QStringLiteral("Обнов."), this))
    , m_add(new QPushButton(QStringLiteral("+"), this))
    , m_remove(new QPushButton(QStringLiteral("-"), this))
{
    setFrameStyle(QFrame::Box | QFrame::Sunken);
    m_refresh->setToolTip(QStringLiteral("Обновить"));
    m_add->setToolTip(QStringLiteral("Добавить программу"));
    m_remove->setToolTip(QStringLiteral("Удалить программу"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_refresh);
    buttons->addStretch();
    buttons->addWidget(m_add);
    buttons->addWidget(m_remove);
    auto *column = new QVBoxLayout;
    column->addWidget(m_list);
    column->addLayout(buttons);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(column);

    connect(m_refresh, &QPushButton::clicked, this, &VisAEExtProgramWdg::refreshState);
    connect(m_add, &QPushButton::clicked, this, &VisAEExtProgramWdg::addExtProgr);
    connect(m_remove, &QPushButton::clicked, this, &VisAEExtProgramWdg::delExtProgr);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &VisAEExtProgramWdg::startItemWin);
}

VisAEExtProgramWdg::~VisAEExtProgramWdg()
{
    // A program started here goes on when the dialog closes.
    for (WinProcess *program : qAsConst(m_programs)) {
        // The error handler connected in startItemWin uses this page, while the program object may
        // outlive it, so the connection is cut first.
        program->process()->disconnect(this);
        ExtProcess::letGoLeavingProgram(program);
    }
}

QString VisAEExtProgramWdg::fileName()
{
    return QStringLiteral("extprocs.ini");
}

QString VisAEExtProgramWdg::pictureOf(const Entry &entry)
{
    // The order of the suffixes decides: with both tool.ico and tool.png beside tool.exe, the .ico
    // is taken.
    for (const char *suffix : {".ico", ".jpg", ".jpeg", ".png"}) {
        const QString picture = entry.directory + entry.name + QLatin1String(suffix);
        if (QFileInfo::exists(picture))
            return picture;
    }
    return QString();
}

void VisAEExtProgramWdg::readFile()
{
    m_entries.clear();
    const std::unique_ptr<QSettings> file = settingsfile::open(fileName(), WEM_SENDER);
    // Both tests are needed: the open may give null, and a file that opened may still fail the
    // read check.
    m_fileRead = file && settingsFileRead(*file);
    if (!m_fileRead)
        logWarning(QStringLiteral("Список внешних программ не прочитан из файла %1").arg(fileName()), WEM_SENDER);
    if (!file)
        return;
    // A file that opened but failed the check still gives whatever groups QSettings has of it;
    // they are listed, while m_fileRead keeps writeFile from saving them.
    const QStringList groups = file->childGroups();
    for (const QString &group : groups) {
        file->beginGroup(group);
        Entry entry;
        // The group name doubles as the program's name, so the name has no key of its own.
        entry.name = group;
        entry.directory = readText(*file, QStringLiteral("Path"));
        entry.extension = readText(*file, QStringLiteral("EXT"));
        entry.caption = readText(*file, QStringLiteral("Capt"));
        file->endGroup();
        m_entries.insert(entry.name, entry);
    }
}

bool VisAEExtProgramWdg::writeFile()
{
    // Opened and checked afresh, as the file may have become unreadable since readFile.
    const std::unique_ptr<QSettings> file = settingsfile::open(fileName(), WEM_SENDER);
    // What was read of a file that could not be read whole must not replace it.
    if (!m_fileRead || !file || !settingsFileRead(*file)) {
        tell(QStringLiteral("Список внешних программ не записан в файл %1: файл не прочитан").arg(fileName()));
        return false;
    }
    // Without this the groups of deleted entries would stay in the file, because the loop writes
    // only what is still in the map.
    file->clear();
    for (const Entry &entry : qAsConst(m_entries)) {
        file->beginGroup(entry.name);
        file->setValue(QStringLiteral("Path"), storedText(entry.directory));
        file->setValue(QStringLiteral("EXT"), storedText(entry.extension));
        file->setValue(QStringLiteral("Capt"), storedText(entry.caption));
        file->endGroup();
    }
    // QSettings may put off its writing; sync forces it now, so that status can report a failure.
    file->sync();
    if (file->status() == QSettings::NoError)
        return true;
    tell(QStringLiteral("Список внешних программ не записан в файл %1").arg(fileName()));
    return false;
}

void VisAEExtProgramWdg::loadExtProgr()
{
    // Without clearing, a second showing would list each program twice.
    m_list->clear();
    for (const Entry &entry : qAsConst(m_entries))
        addListItem(entry);
}

void VisAEExtProgramWdg::addListItem(const Entry &entry)
{
    if (!QFileInfo::exists(entry.program()))
        return;
    const QString picture = pictureOf(entry);
    // The name comes from the list's file: shown within the display bound, read back whole.
    m_list->addItem(new CaptionListItem(picture.isEmpty() ? QIcon() : QIcon(picture), entry.name));
}

void VisAEExtProgramWdg::addExtProgr()
{
    // The page may be destroyed while the modal dialog runs; self is then null and addProgram is
    // not called on it.
    QPointer<VisAEExtProgramWdg> self(this);
    const int result = WemModal::exec(m_addDialog);
    if (self && result == QDialog::Accepted)
        addProgram();
}

void VisAEExtProgramWdg::addProgram()
{
    Entry entry;
    entry.name = m_addDialog->name();
    entry.directory = m_addDialog->directory();
    entry.extension = m_addDialog->extension();
    entry.caption = m_addDialog->caption();
    // The name is the map key and the group in the file, so an entry without one is refused. A
    // file called ".exe" gives this case: splitPath takes all of it as the extension.
    if (entry.name.isEmpty())
        return;
    m_entries.insert(entry.name, entry);
    addListItem(entry);
}

void VisAEExtProgramWdg::delExtProgr()
{
    QListWidgetItem *item = m_list->currentItem();
    if (!item)
        return;
    // The map entry goes first, while the item still exists to give its name. Deleting the item
    // also takes it out of the QListWidget.
    m_entries.remove(item->data(Qt::EditRole).toString());
    delete item;
}

void VisAEExtProgramWdg::refreshState()
{
}

void VisAEExtProgramWdg::startItemWin(QListWidgetItem *itm)
{
    if (!itm)
        return;
    // A copy, which stays valid if the map changes while tell shows its message box.
    const Entry entry = m_entries.value(itm->data(Qt::EditRole).toString());
    if (entry.caption.isEmpty()) {
        // The program alone, never a command line for a shell.
        if (!ProgramProcess::startDetachedProgram(entry.program()))
            tell(QStringLiteral("Программа %1 не запущена").arg(entry.program()));
        return;
    }
    // One WinProcess per entry name is made at the first captioned start and reused later, so its
    // error handler is connected once. Path and caption are set again on each start, since the
    // entry may have changed in between.
    WinProcess *program = m_programs.value(entry.name);
    if (!program) {
        program = new WinProcess;
        m_programs.insert(entry.name, program);
        connect(program->process(), &QProcess::errorOccurred, this, [this, program](QProcess::ProcessError error) {
            // Other errors, such as a crash of the running program, raise no message.
            if (error == QProcess::FailedToStart)
                tell(QStringLiteral("Программа %1 не запущена: %2")
                         .arg(program->appName(), program->process()->errorString()));
        });
    }
    program->setAppName(entry.program());
    program->setParams(QStringList());
    program->setWinCaption(entry.caption);
    program->start();
}

void VisAEExtProgramWdg::tell(const QString &text)
{
    // Logged before the modal box opens, so the log has the text even while the box waits for an
    // answer.
    logWarning(text, WEM_SENDER);
    WemModal::messageBox(this, QMessageBox::Warning, QStringLiteral("Внешние программы"), text);
}

void VisAEExtProgramWdg::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // Must come before loadExtProgr, which lists the map rebuilt here.
    readFile();
    loadExtProgr();
}

void VisAEExtProgramWdg::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    // The result is ignored because writeFile tells of a failure itself.
    writeFile();
}

void VisAEExtProgramWdg::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // Caps the list 15 pixels below the page's width: 385 for a page of 400.
    m_list->setMaximumWidth(width() - 15);
}
