/*
 * Shows one of several texts according to the variables of a set. The rule lines are plain strings
 * until start() has parseRules() turn them into MsgCaseRule records; refreshState() then walks
 * these in order and applies the first that holds. Changing the lines therefore has no effect on
 * the display until they are parsed again.
 */
#include "visual/vismsgcase.h"

#include "core/classlogger.h"
#include "core/filetext.h"

namespace {
// A number field; one that is no number counts as 0.
int visMsgCaseNumber(const QString &field)
{
    bool ok = false;
    const int number = field.trimmed().toInt(&ok);
    return ok ? number : 0;
}
} // namespace

VisMsgCaseWdg::VisMsgCaseWdg(QWidget *parent)
    : VisFramedLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAutoFillBackground(true);
    setText(QStringLiteral("TEXT"));
}

bool MsgCaseRule::holds(int variable) const
{
    // The last two operators test bits: with variable 6 and value 4, 6 & 4 is 4, so SomeBitOf
    // holds and NoBitOf does not. With value 0, NoBitOf always holds and SomeBitOf never does.
    switch (op) {
    case Equal:
        return variable == value;
    case NotEqual:
        return variable != value;
    case AtLeast:
        return variable >= value;
    case AtMost:
        return variable <= value;
    case NoBitOf:
        return (variable & value) == 0;
    case SomeBitOf:
        return (variable & value) != 0;
    default:
        return false;
    }
}

int MsgCaseRule::operatorCode(const QString &text)
{
    // The position in this list is the code, so the order must match the Operator enum.
    static const QStringList texts{QStringLiteral("="),  QStringLiteral("!="), QStringLiteral(">="),
                                   QStringLiteral("<="), QStringLiteral("&&"), QStringLiteral("!&&")};
    return int(texts.indexOf(text));
}

VisMsgCase::VisMsgCase(QObject *parent)
    : VisIndicatorBase(new VisMsgCaseWdg, ActivationWithMessages, parent)
{
}

void VisMsgCase::parseRules()
{
    m_rules.clear();
    for (int i = 0; i < m_messageRules.size(); ++i) {
        // Empty parts are kept so that later fields hold their positions. "3||>=||10||High||||red"
        // gives six fields: an empty text colour, which is invalid and changes nothing, and a red
        // background.
        const QStringList fields = m_messageRules.at(i).split(QStringLiteral("||"), Qt::KeepEmptyParts);
        // Lines too short to have a text are dropped without a log entry.
        if (fields.size() < 4)
            continue;
        MsgCaseRule rule;
        rule.op = MsgCaseRule::operatorCode(fields.at(1).trimmed());
        if (rule.op < 0) {
            logWarning(QStringLiteral("%1: правило %2 \"%3\": неизвестная операция \"%4\"; правило пропущено")
                           .arg(filetext::cut(fullName()))
                           .arg(i + 1)
                           .arg(filetext::cut(m_messageRules.at(i)), filetext::cut(fields.at(1).trimmed())),
                       WEM_SENDER);
            continue;
        }
        rule.varIndex = visMsgCaseNumber(fields.at(0));
        rule.value = visMsgCaseNumber(fields.at(2));
        rule.text = fields.at(3);
        // A colour left out is fixed here as the widget's present one, so this rule brings it back
        // after another rule has changed it.
        rule.textColor = fields.size() >= 5 ? QColor(fields.at(4)) : textColor();
        rule.backgroundColor = fields.size() >= 6 ? QColor(fields.at(5)) : backgroundColor();
        m_rules.append(rule);
    }
}

void VisMsgCase::start(ProcessController *controller)
{
    VisIndicatorBase::start(controller);
    parseRules();
}

void VisMsgCase::refreshState()
{
    // Order is priority. When no rule holds, the text and colours of the last match stay.
    for (const MsgCaseRule &rule : qAsConst(m_rules)) {
        if (!rule.holds(getVar(rule.varIndex).toInt()))
            continue;
        setWidgetText(rule.text);
        if (rule.textColor.isValid())
            setTextColor(rule.textColor);
        if (rule.backgroundColor.isValid())
            setBackgroundColor(rule.backgroundColor);
        return;
    }
}

void VisMsgCase::replaceInName(const QString &from, const QString &to, int flags)
{
    VisIndicatorBase::replaceInName(from, to, flags);
    renameInTexts(from, to, flags, true);
}

void VisMsgCase::matchSearch(const QString &pattern, ComponentSearchFlags flags, int &result)
{
    searchLabel(pattern, flags, result);
}

void VisMsgCase::copyContentTo(Component *target)
{
    auto *other = qobject_cast<VisMsgCase *>(target);
    if (!other)
        return;
    copyFrameTo(other, true, true);
    // Only the lines are copied; the target's parsed rules stay as they are until it parses again.
    other->m_messageRules = m_messageRules;
    copyLinksTo(other);
}
