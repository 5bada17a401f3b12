#pragma once

#include "visual/useractioncontroller.h"

#include <QStringList>
#include <memory>

class WinProcess;

// The controller behind a button that brings an external program's window to the front,
// or starts the program when no such window is open. It checks no right and asks nothing:
// the program is the engineer's choice. It runs at most one copy of its program and never
// ends it. Property changes reach the program at the next start of work.
class VisProcessCtrl : public UserActionController
{
    Q_OBJECT
    Q_PROPERTY(QString cmdLine READ cmdLine WRITE setCmdLine)
    Q_PROPERTY(QStringList cmdParams READ cmdParams WRITE setCmdParams)
    Q_PROPERTY(QString winCaption READ winCaption WRITE setWinCaption)
public:
    Q_INVOKABLE explicit VisProcessCtrl(QObject *parent = nullptr);
    ~VisProcessCtrl() override;

    QString cmdLine() const { return m_cmdLine; }
    void setCmdLine(const QString &path) { m_cmdLine = path; }
    QStringList cmdParams() const { return m_cmdParams; }
    void setCmdParams(const QStringList &params) { m_cmdParams = params; }
    QString winCaption() const { return m_winCaption; }
    void setWinCaption(const QString &caption) { m_winCaption = caption; }

    void start(ProcessController *controller) override;
    bool canBeChildOf(Component *parent, int mode) override;
    bool doAction(QObject *visual, UserActionParams params) override;
    bool confirmAction(UserActionParams params) override;
    bool actionDone(UserActionParams params) override;

    WinProcess *program() const { return m_program.get(); }

private:
    QString m_cmdLine;
    QString m_winCaption;
    QStringList m_cmdParams;
    std::unique_ptr<WinProcess> m_program;
};
