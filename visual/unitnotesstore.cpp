#include "visual/unitnotesstore.h"

#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/processcontroller.h"
#include "core/regularfile.h"
#include "core/settingsfile.h"
#include "core/wholefile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryFile>

namespace {
const char *const UnitNotesValueKey = "info";
const char *const UnitNotesCodec = "CP1251";
} // namespace

const char *const UnitNotesStore::FileName = "infonotes.ini";

UnitNotesStore::UnitNotesStore(QObject *parent)
    : QObject(parent)
{
}

UnitNotesStore *UnitNotesStore::of(ProcessController *controller, QObject *owner)
{
    QObject *holder = controller ? static_cast<QObject *>(controller) : owner;
    if (!holder)
        return nullptr;
    if (auto *store = holder->findChild<UnitNotesStore *>(QString(), Qt::FindDirectChildrenOnly))
        return store;
    auto *store = new UnitNotesStore(holder);
    store->read();
    return store;
}

QString UnitNotesStore::filePath()
{
    return QDir::current().filePath(QString::fromLatin1(FileName));
}

bool UnitNotesStore::setNote(const QString &key, const QString &text)
{
    m_notes.insert(key, text);
    m_dirty = true;
    return write();
}

bool UnitNotesStore::flush()
{
    return !m_dirty || write();
}

void UnitNotesStore::read()
{
    m_notes.clear();
    m_dirty = false;
    const QString path = filePath();
    if (!QFile::exists(path))
        return;
    const std::unique_ptr<QSettings> file = settingsfile::open(path, WEM_SENDER);
    if (!file)
        return;
    file->setIniCodec(UnitNotesCodec);
    if (file->status() != QSettings::NoError)
        logWarning(QStringLiteral("Файл заметок %1 прочитан с ошибкой").arg(filetext::cut(path)), WEM_SENDER);
    const QStringList groups = file->childGroups();
    for (const QString &group : groups) {
        file->beginGroup(group);
        const QVariant value = file->value(QString::fromLatin1(UnitNotesValueKey));
        file->endGroup();
        // Notes saved by the program are UTF-8 bytes; older ones are plain text of the
        // file's code page.
        m_notes.insert(group, value.type() == QVariant::ByteArray ? QString::fromUtf8(value.toByteArray())
                                                                  : value.toString());
    }
}

bool UnitNotesStore::write()
{
    const QString path = filePath();
    // The new file would take the place of a pipe or a device standing there.
    const QString refused = regularfile::refusal(path, settingsfile::maxBytes);
    if (!refused.isEmpty()) {
        logError(QStringLiteral("Файл заметок %1 не записан: %2").arg(filetext::cut(path), refused), WEM_SENDER);
        return false;
    }
    // The INI text is made by QSettings in a scratch file beside the notes, then the
    // notes file is replaced as a whole: a failed write leaves the old notes intact.
    QTemporaryFile scratch(path + QStringLiteral(".XXXXXX"));
    if (!scratch.open()) {
        logError(QStringLiteral("Файл заметок %1 не записан: %2")
                     .arg(filetext::cut(path), scratch.errorString()),
                 WEM_SENDER);
        return false;
    }
    scratch.close();
    {
        QSettings file(scratch.fileName(), QSettings::IniFormat);
        file.setIniCodec(UnitNotesCodec);
        file.clear();
        for (auto it = m_notes.cbegin(); it != m_notes.cend(); ++it) {
            file.beginGroup(it.key());
            // Bytes, not text: a note may hold characters that CP1251 has not.
            file.setValue(QString::fromLatin1(UnitNotesValueKey), it.value().toUtf8());
            file.endGroup();
        }
        file.sync();
        if (file.status() != QSettings::NoError) {
            logError(QStringLiteral("Файл заметок %1 не записан").arg(filetext::cut(path)), WEM_SENDER);
            return false;
        }
    }
    // QSettings has replaced the scratch file by a new one: read it by name.
    QFile written(scratch.fileName());
    if (!written.open(QIODevice::ReadOnly)) {
        logError(QStringLiteral("Файл заметок %1 не записан: %2")
                     .arg(filetext::cut(path), written.errorString()),
                 WEM_SENDER);
        return false;
    }
    const QByteArray content = written.readAll();
    written.close();
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size() || !wholefile::commit(out)) {
        logError(QStringLiteral("Файл заметок %1 не записан: %2")
                     .arg(filetext::cut(path), wholefile::failure(out)),
                 WEM_SENDER);
        return false;
    }
    m_dirty = false;
    return true;
}
