#include "visual/visseqcbutton.h"

#include "core/vismessagedialog.h"
#include "routes/eqseqcset.h"
#include "visual/useractioncontroller.h"
#include "visual/viscontainer.h"

#include <QPushButton>

VisSEQCButton::VisSEQCButton(QObject *parent)
    : VisBase(parent), m_button(new QPushButton), m_text(QStringLiteral("Off"))
{
    setOwnedWidget(m_button);
    m_button->setGeometry(0, 0, 50, 25);
    m_button->setText(m_text);
    connect(m_button, &QPushButton::clicked, this, &VisSEQCButton::clicked);
    connect(m_button, &QPushButton::clicked, this, &VisBase::activated);
}

VisSEQCButton::~VisSEQCButton() = default;

QPoint VisSEQCButton::pos() const
{
    return m_button ? m_button->pos() : QPoint();
}

QSize VisSEQCButton::size() const
{
    return m_button ? m_button->size() : QSize();
}

void VisSEQCButton::setPos(QPoint pos)
{
    if (m_button)
        m_button->move(pos);
}

void VisSEQCButton::setSize(QSize size)
{
    if (m_button)
        m_button->resize(size);
}

void VisSEQCButton::setTextUnselected(const QString &text)
{
    m_text = text;
    if (m_button)
        m_button->setText(text);
}

void VisSEQCButton::start(ProcessController *controller)
{
    m_set = qobject_cast<EqSEQCSet *>(m_equipment.object());
    m_actionController = qobject_cast<UserActionController *>(m_controllerLink.object());
    if (m_set) {
        m_set->addVarName(m_tagPath);
        if (VisualProject *project = visualProject())
            m_set->setVisualProject(project);
    }
    VisBase::start(controller);
}

void VisSEQCButton::workStop()
{
    m_set = nullptr;
    VisBase::workStop();
}

bool VisSEQCButton::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisContainer *>(parent) != nullptr;
}

void VisSEQCButton::clicked(bool checked)
{
    Q_UNUSED(checked)
    if (!m_set) {
        VisMessageDialog::alarm(QStringLiteral("Нет ссылки на источник SEQC элементов"), QString());
        return;
    }
    if (!m_set->hasVarName(m_tagPath)) {
        VisMessageDialog::alarm(QStringLiteral("В %1 нет доступных SEQC элементов").arg(m_set->objectName()),
                                QString());
        return;
    }
    QPointer<VisSEQCButton> self(this);
    if (m_actionController) {
        UserActionParams params = UserActionController::paramsFromCtrlInfo(m_ctrlInfo);
        if (!m_ctrlInfo.contains(QLatin1Char(';')))
            params.insert(2, m_text);
        const bool agreed = m_actionController->doAction(this, params);
        if (!agreed || !self || !m_set)
            return;
    }
    QString name = m_tagPath;
    int action = int(m_cmd);
    m_set->apply_actionsByTag(name, action);
}
