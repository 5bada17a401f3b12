#include "visual/visseqcbutton.h"

#include "app/visualproject.h"
#include "core/filetext.h"
#include "core/vismessagedialog.h"
#include "routes/eqseqcset.h"

#include <QPushButton>

VisSEQCButton::VisSEQCButton(QObject *parent)
    : VisButton(parent)
{
    // One-shot: the press is this class's own; the two-state handling never acts, since
    // a button that cannot be checked reports every click unchecked.
    button()->setCheckable(false);
}

VisSEQCButton::~VisSEQCButton() = default;

void VisSEQCButton::start(ProcessController *controller)
{
    m_set = qobject_cast<EqSEQCSet *>(equipment().object());
    if (m_set) {
        m_set->addVarName(m_tagPath);
        if (VisualProject *project = visualProject())
            m_set->setVisualProject(project);
    }
    VisButton::start(controller);
}

void VisSEQCButton::workStop()
{
    m_set = nullptr;
    VisBase::workStop();
}

void VisSEQCButton::clicked(bool checked)
{
    Q_UNUSED(checked)
    if (!m_set) {
        VisMessageDialog::alarm(QStringLiteral("Нет ссылки на источник SEQC элементов"), QString());
        return;
    }
    if (!m_set->hasVarName(m_tagPath)) {
        VisMessageDialog::alarm(QStringLiteral("В %1 нет доступных SEQC элементов").arg(filetext::cut(m_set->objectName())),
                                QString());
        return;
    }
    const QPointer<VisSEQCButton> self(this);
    const bool confirmed = confirmedByController();
    // The controller's questions ran the event loop: the project may have stopped.
    if (!self || !confirmed || !m_set)
        return;
    QString name = m_tagPath;
    int action = int(m_cmd);
    m_set->apply_actionsByTag(name, action);
}
