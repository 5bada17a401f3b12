/*
 * Maps a type word to the parameter's type and picks the caption shown for it.
 */
#include "templateparametr.h"

#include "core/filetext.h"

TemplateParametr::TemplateParametr(QObject *parent)
    : QObject(parent)
{
}

void TemplateParametr::setType(const QString &typeWord)
{
    // No word leads back to Text: after "checkBox", "text" leaves Flag.
    if (typeWord == QLatin1String("parent"))
        m_type = Parent;
    else if (typeWord == QLatin1String("comboBox"))
        m_type = Choice;
    else if (typeWord == QLatin1String("checkBox"))
        m_type = Flag;
}

QString TemplateParametr::displayTitle() const
{
    return filetext::caption(m_title.isEmpty() ? objectName() : m_title);
}
