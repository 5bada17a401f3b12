#include "admin/processes/extprocess.h"

#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/programprocess.h"
#include "core/wemtimer.h"

ExtProcess::ExtProcess(QObject *parent)
    : Component(parent)
    , m_process(new ProgramProcess(this))
    , m_startVerdict(new WemTimer(this))
{
    m_process->setReadChannel(QProcess::StandardError);
    // Nobody reads what the program writes, and nobody writes to it: output held here
    // would grow without bound, and a program that reads its input must see its end
    // rather than wait for ever.
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(QProcess::nullDevice());
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &ExtProcess::procsFinished, Qt::DirectConnection);
    connect(m_process, &QProcess::started, this, &ExtProcess::onStarted);
    connect(m_process, &QProcess::errorOccurred, this, &ExtProcess::onError);
    m_startVerdict->setSingleShot(true);
    m_startVerdict->setInterval(startTimeoutMs);
    connect(m_startVerdict, &WemTimer::timeout, this, &ExtProcess::onStartTimeout);
}

ExtProcess::~ExtProcess()
{
    // QProcess ends a program that still runs when it is destroyed; that end is no
    // event of this component any more.
    m_process->disconnect(this);
}

void ExtProcess::letGoLeavingProgram(ExtProcess *component)
{
    if (!component)
        return;
    QProcess *process = component->m_process;
    if (process->state() == QProcess::NotRunning) {
        delete component;
        return;
    }
    // Kept until its program has ended: destroying the process would end the program.
    // When the station ends first, the program outlives it.
    component->setParent(nullptr);
    connect(process, &QProcess::stateChanged, component, [component](QProcess::ProcessState state) {
        if (state == QProcess::NotRunning)
            component->deleteLater();
    });
}

bool ExtProcess::checkAppName()
{
    if (!m_appName.isEmpty())
        return true;
    m_running = false;
    m_finishedOk = false;
    return false;
}

bool ExtProcess::isRunning()
{
    return checkAppName() && m_running;
}

void ExtProcess::resetStart()
{
    m_started = false;
}

void ExtProcess::copyContentTo(Component *target)
{
    Component::copyContentTo(target);
}

void ExtProcess::procsFinished(int iExitCode, QProcess::ExitStatus status)
{
    Q_UNUSED(iExitCode)
    m_startVerdict->stop();
    m_running = false;
    m_finishedOk = status == QProcess::NormalExit;
    if (!m_finishedOk)
        logWarning(QStringLiteral("%1: программа \"%2\" завершилась аварийно (%3)")
                       .arg(filetext::cut(Component::fullName()), filetext::cut(m_appName), m_process->errorString()),
                   WEM_SENDER);
}

void ExtProcess::launch()
{
    if (m_process->state() != QProcess::NotRunning)
        return;
    m_startVerdict->start();
    m_process->start(m_appName, m_params);
}

void ExtProcess::endAbnormally(const QString &reason)
{
    m_startVerdict->stop();
    m_running = false;
    m_finishedOk = false;
    logWarning(QStringLiteral("%1: программа \"%2\" не запущена: %3").arg(filetext::cut(Component::fullName()), filetext::cut(m_appName), reason),
               WEM_SENDER);
}

void ExtProcess::onStarted()
{
    m_startVerdict->stop();
    // Up after its start counted as failed: it runs all the same, so it is running again
    // (and no second copy starts) until it ends.
    if (!m_running) {
        m_running = true;
        logWarning(QStringLiteral("%1: программа \"%2\" запустилась позже %3 мс и работает")
                       .arg(filetext::cut(Component::fullName()), filetext::cut(m_appName))
                       .arg(startTimeoutMs),
                   WEM_SENDER);
    }
}

void ExtProcess::onError(QProcess::ProcessError error)
{
    // A crash reaches procsFinished as well; only a failed start ends here.
    if (error == QProcess::FailedToStart && m_running)
        endAbnormally(m_process->errorString());
}

void ExtProcess::onStartTimeout()
{
    if (m_process->state() == QProcess::Starting && m_running)
        endAbnormally(QStringLiteral("не запустилась за %1 мс").arg(startTimeoutMs));
}
