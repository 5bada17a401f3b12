#pragma once

#include <QString>
#include <QStringList>

// Files that belong together (a project and its pages, the three export files) replace
// their old versions all or none. Each is written first to its staging path beside its
// target; replace() then renames them onto their targets. Until all are in place a target
// about to be replaced keeps a backup beside it: when a rename fails, the targets renamed
// before it get their old files back (or go, when they had none), and the old files stay
// as they were. Staging files and backups left over go with the object.
class StagedFiles
{
public:
    explicit StagedFiles(const QStringList &targets);
    ~StagedFiles();
    StagedFiles(const StagedFiles &) = delete;
    StagedFiles &operator=(const StagedFiles &) = delete;

    const QStringList &targets() const { return m_targets; }
    // Where the file of target i is written before replace(): the target + ".saving".
    QString stagingPath(int i) const;

    // Puts every staged file in place. False when one could not be: failed is then its
    // index and reason the system's text, and no target is left replaced; should a
    // target fail to get its old file back, the reason names it. The quit signals wait
    // meanwhile (QuitSignals::Hold).
    bool replace(int *failed, QString *reason);

private:
    QString backupPath(int i) const;
    void removeLeftovers();

    QStringList m_targets;
};
