#include "reports/engine/rpmemo.h"

#include "core/filetext.h"
#include "reports/engine/icaclstorage.h"
#include "reports/engine/reportdrawbox.h"
#include "reports/engine/rpdatapart.h"

#include "core/scriptwatchdog.h"

#include <QScriptEngine>

RpMemo::RpMemo(QObject *parent) : RpGraphicObject(parent), m_dataPart(new RpDataPart(this)) {}

QMargins RpMemo::margins(ReportDrawBox *drawBox) const
{
    return QMargins(drawBox->toPixels(float(m_marginLeft)), drawBox->toPixels(float(m_marginTop)),
                    drawBox->toPixels(float(m_marginRight)), drawBox->toPixels(float(m_marginBottom)));
}

bool RpMemo::prepare(QObject *storage, ReportDrawBox *, QString *errorString)
{
    QString ignored;
    QString &error = errorString ? *errorString : ignored;
    auto *calcStorage = qobject_cast<ICaclStorage *>(storage);
    if (!calcStorage) {
        error = QStringLiteral("RpMemo::prepare. Необходим источник данных. (%1)").arg(filetext::cut(objectName()));
        return false;
    }
    int counter = -1;
    QString errorText;
    if (!m_dataPart->parse(m_data.join(QLatin1Char('\n')), counter, calcStorage, errorText, m_displayFormat)) {
        error = errorText + QStringLiteral(" : %1 ").arg(filetext::cut(objectName()));
        return false;
    }
    m_cacheSize = counter + 1;
    return true;
}

void RpMemo::setScript(const QStringList &script)
{
    m_script = script;
    m_scriptProgram = QScriptProgram();
}

QScriptEngine *RpMemo::scriptEngine()
{
    if (!m_scriptEngine) {
        m_scriptEngine = new QScriptEngine(this);
        m_scriptWatchdog = new ScriptWatchdog(m_scriptEngine, m_scriptEngine);
        // The prototype of every wrapper, from the wrapper of an object deleted at once,
        // which the engine forgets with it.
        QObject probe;
        m_qobjectPrototype = m_scriptEngine->newQObject(&probe).prototype();
    }
    return m_scriptEngine;
}

QScriptProgram RpMemo::scriptProgram()
{
    if (m_scriptProgram.isNull())
        m_scriptProgram = QScriptProgram(m_script.join(QLatin1Char('\n')));
    return m_scriptProgram;
}

QScriptValue RpMemo::scriptObject(QObject *copy)
{
    QScriptEngine *engine = scriptEngine();
    // The engine keeps a record of each object that newQObject(object) wraps until the
    // object is deleted, and walks every record at each garbage collection: a script in
    // every cell of a run left a record of some 500 bytes per cell, and made the run slow
    // down with every page it made. A plain object turned into a wrapper leaves none.
    QScriptValue object = engine->newObject();
    object.setPrototype(m_qobjectPrototype);
    return engine->newQObject(object, copy);
}

ScriptWatchdog *RpMemo::scriptWatchdog()
{
    scriptEngine();
    return m_scriptWatchdog;
}

void RpMemo::resetScriptEngine()
{
    // A copy's script may be running this engine (a script that generates again): then
    // it stays until that script has ended.
    if (!m_scriptEngine || (m_scriptWatchdog && m_scriptWatchdog->isRunning()))
        return;
    m_qobjectPrototype = QScriptValue();
    m_scriptProgram = QScriptProgram();
    delete m_scriptEngine;
    m_scriptEngine = nullptr;
    m_scriptWatchdog = nullptr;
}
