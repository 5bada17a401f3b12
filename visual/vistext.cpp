/*
 * Ties a notepad to one Windows-1251 file for as long as a controller is connected. start() takes
 * the project folder and hooks up the controller's signals, connecting loads the file, and each
 * refresh compares the widget's text with m_lastText to find edits. After a quiet spell, or at
 * disconnection, save() writes the file and then the journal. m_modified carries an unsaved text
 * past a failed save, even into the next connection, while m_fileReadOnly blocks writing to a file
 * that was not read whole.
 */
#include "visual/vistext.h"

#include "core/classlogger.h"
#include "core/cp1251.h"
#include "core/filetext.h"
#include "core/processcontroller.h"
#include "core/regularfile.h"
#include "core/vismessagedialog.h"
#include "core/wemclock.h"
#include "core/wholefile.h"
#include "visual/viscontainer.h"
#include "visual/vistextwdg.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTimer>

namespace {
const char *const visTextJournalName = "labels.txt";

// What follows the last path separator of either kind.
QString visTextLastElement(const QString &path)
{
    // lastIndexOf() gives -1 for a separator that is absent, so a bare "a.txt" is cut at 0 and
    // kept whole, and "x\y/a.txt" gives "a.txt". A path that ends in a separator gives an empty
    // name.
    const int cut = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}
} // namespace

VisText::VisText(QObject *parent)
    : VisBase(parent)
    , m_widget(new VisTextWdg)
{
    setOwnedWidget(m_widget);
    m_widget->setPlainText(QStringLiteral("Read only"));
    connect(m_widget, &VisTextWdg::mouseRelease, this, &VisBase::activated);
}

QWidget *VisText::widget()
{
    return m_widget;
}

QPoint VisText::pos() const
{
    return m_widget->pos();
}

void VisText::setPos(QPoint pos)
{
    m_widget->move(pos);
}

QSize VisText::size() const
{
    return m_widget->size();
}

void VisText::setSize(QSize size)
{
    m_widget->resize(size);
}

QFrame::Shadow VisText::shadow() const
{
    return m_widget->frameShadow();
}

void VisText::setShadow(QFrame::Shadow shadow)
{
    m_widget->setFrameShadow(shadow);
}

QFrame::Shape VisText::shape() const
{
    return m_widget->frameShape();
}

void VisText::setShape(QFrame::Shape shape)
{
    m_widget->setFrameShape(shape);
}

void VisText::show()
{
    m_widget->show();
}

void VisText::hide()
{
    m_widget->hide();
}

void VisText::setTextFileName(QString name)
{
    m_textFileName = visTextLastElement(name);
}

void VisText::setTextFileDir(QString dir)
{
    const QString last = visTextLastElement(dir);
    // The cut is at the first dot: "a/notes.v2" gives "notes". Without a dot, left(-1) returns the
    // whole name. ".." becomes empty, and folderPath() then takes the project folder itself.
    m_textFileDir = last.left(last.indexOf(QLatin1Char('.')));
}

QString VisText::folderPath() const
{
    // An empty folder must not be joined on: the result would be "/vistext", a path from the root
    // of the file system.
    if (m_projectFolder.isEmpty())
        return QString();
    return m_textFileDir.isEmpty() ? m_projectFolder : m_projectFolder + QLatin1Char('/') + m_textFileDir;
}

QString VisText::textFilePath() const
{
    const QString folder = folderPath();
    // "." and ".." would name a folder, not a file in it; the journal's name would have
    // every save appended to the note itself.
    if (folder.isEmpty() || m_textFileName.isEmpty() || m_textFileName == QLatin1String(".")
        || m_textFileName == QLatin1String("..") || m_textFileName == QLatin1String(visTextJournalName))
        return QString();
    return folder + QLatin1Char('/') + m_textFileName;
}

QString VisText::journalPath() const
{
    const QString folder = folderPath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QLatin1String(visTextJournalName);
}

void VisText::start(ProcessController *controller)
{
    m_controller = controller;
    if (controller) {
        controller->registerRefresh(this);
        connect(controller, &ProcessController::afterConnect, this, &VisText::birthAfterConnect);
        connect(controller, &ProcessController::beforeDisconnect, this, &VisText::dieAfterDisconnect);
        m_projectFolder = controller->projectFolder();
    }
    VisBase::start(controller);
}

void VisText::workStop()
{
    // From here refreshState() does nothing. An unsaved text keeps m_modified, so the next
    // connection takes it up again.
    m_connected = false;
    // The base cuts the connections this visual sends, not those it receives.
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = nullptr;
    VisBase::workStop();
}

void VisText::birthAfterConnect()
{
    // A text a failed save left behind stays: it is saved once the folder takes it.
    if (m_modified) {
        // The file is not read here, as that would overwrite the operator's text. m_quietCount and
        // m_failedAtMs stay as well, so the next attempt still respects the pause after the last
        // failure.
        m_widget->setReadOnly(m_fileReadOnly);
        m_connected = true;
        return;
    }
    const QString path = textFilePath();
    if (path.isEmpty()) {
        logWarning(QStringLiteral("%1: no project folder or usable file name (\"%2\"; \"%3\" is the journal), "
                                  "the notepad stays read-only")
                       .arg(filetext::cut(fullName()), filetext::cut(m_textFileName), QLatin1String(visTextJournalName)),
                   WEM_SENDER);
        return;
    }
    QString text;
    m_fileReadOnly = false;
    QFile file(path);
    QString refused = regularfile::refusal(path, MaxFileBytes);
    // With nothing refused and no file there, the text stays empty and the notepad becomes
    // editable; the first save creates the file.
    if (refused.isEmpty() && file.exists()) {
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            // No more than the limit, should the file have grown since it was looked at.
            QByteArray bytes = file.read(MaxFileBytes + 1);
            // For "ab", a zero byte and "cd" this is 2: only "ab" is shown, and a save would drop
            // the rest, hence the read-only flag.
            const int zero = bytes.indexOf('\0');
            // The one byte read past the limit gives a larger file away: 16777216 bytes pass,
            // 16777217 do not.
            if (bytes.size() > MaxFileBytes) {
                refused = regularfile::largerThan(MaxFileBytes);
                bytes.clear();
            } else if (zero >= 0) {
                bytes.truncate(zero);
                m_fileReadOnly = true;
                logWarning(QStringLiteral("%1: %2 holds a zero byte and is shown read-only").arg(filetext::cut(fullName()), path),
                           WEM_SENDER);
            }
            text = fromCp1251(bytes);
        } else {
            // A save would replace what could not even be read.
            m_fileReadOnly = true;
            logWarning(QStringLiteral("error read file %1: %2")
                           .arg(filetext::cut(path), file.errorString()),
                       WEM_SENDER);
        }
    }
    // Two refusals meet here: the one from before the open, and that of a file found too large
    // while reading.
    if (!refused.isEmpty()) {
        m_fileReadOnly = true;
        logWarning(QStringLiteral("error read file %1: %2").arg(filetext::cut(path), refused), WEM_SENDER);
    }
    m_widget->setPlainText(text);
    m_widget->setReadOnly(m_fileReadOnly);
    m_quietCount = 0;
    m_modified = false;
    m_failedAtMs = -1;
    m_toldUnencodable = false;
    // Read back from the widget, since toPlainText() may differ from what was set: it turns a
    // no-break space into a plain one. Compared with the loaded text, the first refresh would see
    // an edit nobody made.
    m_lastText = m_widget->toPlainText();
    m_connected = true;
}

void VisText::refreshState()
{
    if (m_widget->isReadOnly() || !m_connected)
        return;
    const QString text = m_widget->toPlainText();
    // A change starts the count at 0. The next eleven quiet refreshes raise it to 11, and the
    // twelfth finds it above 10 and saves. After a failed save the count stays at 11, so each
    // further quiet refresh calls save() again.
    if (text != m_lastText) {
        m_modified = true;
        m_quietCount = 0;
        m_lastText = text;
        m_toldUnencodable = false;
    } else if (m_modified) {
        if (m_quietCount > QuietRefreshes)
            save(false);
        else
            ++m_quietCount;
    }
}

bool VisText::save(bool force)
{
    if (!m_modified)
        return true;
    const QString path = textFilePath();
    if (m_fileReadOnly || path.isEmpty())
        return false;
    const QString text = m_widget->toPlainText();
    const QByteArray bytes = toCp1251(text);
    // A character the code page lacks does not survive the way there and back, so a difference
    // means the file would not hold what the operator typed. Even a forced save stops here.
    if (fromCp1251(bytes) != text) {
        // Told once for each text: refreshState() clears the flag at the next edit. Without it,
        // every quiet refresh would bring up another message.
        if (!m_toldUnencodable) {
            m_toldUnencodable = true;
            logWarning(QStringLiteral("%1: the text holds characters Windows-1251 lacks, not saved").arg(filetext::cut(fullName())),
                       WEM_SENDER);
            tellUnencodable();
        }
        return false;
    }
    // After a failure at 5000 ms, an unforced call at 14999 returns here and one at 15000 tries
    // again. -1 means there is no failure to wait for.
    if (!force && m_failedAtMs >= 0 && WemClock::elapsedMs() - m_failedAtMs < RetryMs)
        return false;

    // The result is ignored because mkdir() also returns false for a folder that already exists. A
    // folder that could not be made shows up as a failed open below.
    QDir(m_projectFolder).mkdir(m_textFileDir);
    // QSaveFile writes to a temporary file and replaces the note only at the commit, so a failed
    // write leaves the old note whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !wholefile::commit(file)) {
        logWarning(QStringLiteral("error write file %1: %2")
                       .arg(filetext::cut(path), wholefile::failure(file)),
                   WEM_SENDER);
        m_failedAtMs = WemClock::elapsedMs();
        return false;
    }
    m_failedAtMs = -1;
    m_quietCount = 0;
    m_modified = false;
    m_lastText = text;

    QFile journal(journalPath());
    const QString entry = WemClock::now().toString(Qt::TextDate) + QLatin1Char(' ') + fullName()
                          + QStringLiteral(" : ") + text + QStringLiteral("\n\n");
    const QByteArray entryBytes = toCp1251(entry);
    // A pipe would hold the open until somebody reads it.
    const QString refused = regularfile::refusal(journal.fileName());
    // A journal that cannot be written is only logged. The note itself is saved by now, so the
    // result stays true and nothing is tried again.
    if (!refused.isEmpty()) {
        logWarning(QStringLiteral("error write file %1: %2")
                       .arg(filetext::cut(journal.fileName()), refused),
                   WEM_SENDER);
    } else if (!journal.open(QIODevice::WriteOnly | QIODevice::Append)
               || journal.write(entryBytes) != entryBytes.size()) {
        logWarning(QStringLiteral("error write file %1: %2")
                       .arg(filetext::cut(journal.fileName()), journal.errorString()),
                   WEM_SENDER);
    }
    return true;
}

// The timer has this visual as its context: if the visual is deleted before the event loop runs,
// the message is dropped with it.
void VisText::tellUnencodable()
{
    // The refresh runs inside a step of the controller's cycle: the message waits for
    // the step to end.
    QTimer::singleShot(0, this, [this] {
        VisMessageDialog::warning(QStringLiteral("Заметка \"%1\" не сохранена: в ней есть знаки, которых нет в "
                                                 "кодировке Windows-1251.\nУберите их, и заметка сохранится.")
                                      .arg(filetext::cut(m_textFileName)),
                                  QStringLiteral("Заметка"));
    });
}

void VisText::dieAfterDisconnect()
{
    // Forced, because no refresh will save once the notepad is read-only. If it fails, m_modified
    // stays set and birthAfterConnect() keeps the text.
    const bool saved = save(true);
    m_connected = false;
    m_widget->setReadOnly(true);
    // An unsaved text stays in view, so the operator can still copy it.
    if (saved)
        m_widget->setPlainText(QStringLiteral("Text Example (Read Only)"));
}

void VisText::copyContentTo(Component *target)
{
    VisBase::copyContentTo(target);
    auto *other = qobject_cast<VisText *>(target);
    if (!other)
        return;
    other->setPos(pos());
    other->setSize(size());
    other->setShadow(shadow());
    other->setShape(shape());
}

bool VisText::canBeChildOf(Component *parent, int)
{
    return qobject_cast<VisContainer *>(parent) != nullptr;
}
