#pragma once

#include <QMap>
#include <QObject>
#include <QString>

class ProcessController;

// The operators' notes of the units: "infonotes.ini" in the working folder, one group per
// unit notes key with the key "info". One store serves every unit panel of a running
// project, those of its additional screens included: it reads the file once and writes
// it whole from its one map, so that a note saved on one screen never erases a note
// saved on another.
class UnitNotesStore : public QObject
{
    Q_OBJECT
public:
    static const char *const FileName;

    // The store of the project that the controller runs, made and read at the first call;
    // one of `owner`'s own when there is no controller (a panel outside a running
    // project). Owned by the controller, or by `owner`.
    static UnitNotesStore *of(ProcessController *controller, QObject *owner);

    // The file's path: in the working folder.
    static QString filePath();

    QString note(const QString &key) const { return m_notes.value(key); }
    bool contains(const QString &key) const { return m_notes.contains(key); }
    // Stores the note and writes the file; false (logged) when it could not be written:
    // the note is kept, and reaches the file with the next write.
    bool setNote(const QString &key, const QString &text);
    // Writes what a failed write left behind. Nothing when everything is in the file, so
    // that a file read badly is not cut down to what was understood.
    bool flush();

private:
    explicit UnitNotesStore(QObject *parent);

    void read();
    // The whole map replaces the file; false (logged) when it could not be written.
    bool write();

    QMap<QString, QString> m_notes;
    // Notes changed since the file was last written.
    bool m_dirty = false;
};
