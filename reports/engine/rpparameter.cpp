/*
 * Gives report parameters their default behaviour: nothing to load, no children, and change
 * signals only when a setting really differs.
 */
#include "reports/engine/rpparameter.h"

RpParameter::RpParameter(QObject *parent) : QObject(parent) {}

bool RpParameter::addChild(QObject *)
{
    return false;
}

QObject *RpParameter::child(int)
{
    return nullptr;
}

bool RpParameter::prepare(RpDataStorage *, QString &)
{
    return true;
}

void RpParameter::prepareOffThread(RpDataStorage *storage, QObject *, Answer answer)
{
    QString error;
    // The call is virtual, so a parameter that overrides only prepare has its own check run here,
    // and answer is called before this method returns.
    const bool prepared = prepare(storage, error);
    answer(prepared, error);
}

void RpParameter::setNeedEditor(bool needEditor)
{
    if (m_needEditor == needEditor)
        return;
    m_needEditor = needEditor;
    emit needEditorChanged(needEditor);
}

void RpParameter::setOptions(const QStringList &options)
{
    if (m_options == options)
        return;
    m_options = options;
    emit optionsChanged(options);
}
