/*
 * Ties an input widget to one variable of a variable set. start resolves the links and registers
 * for the refresh; each refresh runs the script and then shows the variable. Going the other way,
 * ctrlFields fills the parameter map, controllerAgrees puts the change to the controller, and
 * setVar writes it. workStop drops what start resolved, leaving the links for the next start.
 */
#include "visual/visvarinputbase.h"

#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/processcontroller.h"
#include "equipment/eqvarset.h"
#include "visual/visbutton.h"
#include "visual/viscontainer.h"

#include <QScopedValueRollback>
#include <QWidget>

VisVarInputBase::VisVarInputBase(QWidget *widget, const QString &scriptGlobal, QObject *parent)
    : VisBase(parent)
    , m_widget(widget)
    , m_script(this, scriptGlobal)
{
    setOwnedWidget(widget);
}

VisVarInputBase::~VisVarInputBase() = default;

EqVarSet *VisVarInputBase::varSet() const
{
    return m_varSet;
}

QPoint VisVarInputBase::pos() const
{
    return m_widget ? m_widget->pos() : QPoint();
}

QSize VisVarInputBase::size() const
{
    return m_widget ? m_widget->size() : QSize();
}

QFont VisVarInputBase::font() const
{
    return m_widget ? m_widget->font() : QFont();
}

bool VisVarInputBase::hasOwnFont() const
{
    return m_widget && m_widget->testAttribute(Qt::WA_SetFont);
}

void VisVarInputBase::setPos(QPoint pos)
{
    if (m_widget)
        m_widget->move(pos);
}

void VisVarInputBase::setSize(QSize size)
{
    if (m_widget)
        m_widget->resize(size);
}

void VisVarInputBase::setFont(QFont font)
{
    if (m_widget)
        m_widget->setFont(font);
}

// Without a resolved set the value is 0, so a refresh then shows 0 rather than keeping the last
// state.
QVariant VisVarInputBase::getVar(int idx)
{
    return m_varSet ? m_varSet->value(idx) : 0;
}

void VisVarInputBase::setVar(int idx, QVariant value)
{
    // The full name goes along with the value, naming this input as the source of the write.
    if (m_varSet)
        m_varSet->setValue(idx, value, fullName());
}

void VisVarInputBase::refreshState()
{
    // What the script and the variable do to the widget is no operator change.
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    // When the script's run reports false the variable is not shown either, and the widget keeps
    // what it has.
    if (!m_script.run())
        return;
    // The variable wins over whatever the script did to the mark.
    if (m_varIndex >= 0)
        showValue(getVar(m_varIndex).toInt());
}

void VisVarInputBase::start(ProcessController *controller)
{
    if (controller)
        controller->registerRefresh(this);
    VisBase::start(controller);
    // Resolved once here: a link set later takes effect at the next start.
    m_varSet = qobject_cast<EqVarSet *>(m_varSetLink.object());
    m_script.prepare(m_widget);
    m_actionController.resolve(m_controllerLink, this);
}

void VisVarInputBase::workStop()
{
    m_actionController.clear();
    m_varSet = nullptr;
    m_script.stop();
    VisBase::workStop();
}

bool VisVarInputBase::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<VisContainer *>(parent) != nullptr;
}

void VisVarInputBase::matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result)
{
    // The link is resolved anew because m_varSet is null before start and after workStop.
    VisButton::matchCaptionsSearch(this, captionTexts(), qobject_cast<EqVarSet *>(m_varSetLink.object()), pattern,
                                   flags, result);
}

QStringList VisVarInputBase::ctrlFields(UserActionParams &params) const
{
    const QStringList fields = m_ctrlInfo.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    if (fields.size() < 2) {
        // "Pump" goes whole to position 1; position 0 keeps what the caller put there.
        params.insert(1, m_ctrlInfo);
        return fields;
    }
    for (int i = 0; i < 2; ++i) {
        // An empty field leaves the caller's entry: "A;" replaces position 0 only.
        if (!fields.at(i).isEmpty())
            params.insert(i, fields.at(i));
    }
    return fields;
}

QString VisVarInputBase::field(const QStringList &fields, int index, const QString &fallback)
{
    // value() returns an empty string for an index past the end, so short lists need no check.
    const QString text = fields.value(index);
    return text.isEmpty() ? fallback : text;
}

bool VisVarInputBase::controllerAgrees(ControllerCall call, const UserActionParams &params)
{
    if (m_actionController.refuses(this))
        return false;
    // Guarded, since the controller may be deleted while its question is open.
    QPointer<UserActionController> controller = m_actionController.controller();
    if (!controller)
        return true;
    const QPointer<VisVarInputBase> self(this);
    const bool agreed = call == ConfirmThenDone ? controller->confirmAction(params) : controller->doAction(this, params);
    // This input may be gone too; no member may be touched before this check.
    if (!self)
        return false;
    if (!agreed) {
        logInfo(QStringLiteral("%1: контроллер %2 не разрешил изменение, значение не записано")
                    .arg(filetext::cut(fullName()), controller ? filetext::cut(controller->fullName()) : QStringLiteral("?")),
                WEM_SENDER);
        return false;
    }
    // doAction has done whatever the controller does for a change: a second call would
    // journal it twice.
    if (call == ConfirmThenDone && controller)
        controller->actionDone(params);
    // actionDone may also have deleted the input, in which case the caller must not write.
    return self != nullptr;
}

void VisVarInputBase::copyInputTo(VisVarInputBase *target) const
{
    target->setPos(pos());
    target->setSize(size());
    // An inherited font stays inherited in the copy.
    if (hasOwnFont())
        target->setFont(font());
    target->setScript(script());
    target->setEqVarSet(m_varSetLink);
    target->setVarIndex(m_varIndex);
    target->setController(m_controllerLink);
    target->setCtrlInfo(m_ctrlInfo);
}
