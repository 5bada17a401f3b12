/*
 * Shows a text on the tools panel in which a bracketed option name gives way to that global
 * option's current value. setText() keeps the pattern in m_text and shows the substituted result;
 * each refresh sets the same pattern again, so changed options appear. The size limits asked for
 * are kept apart from those the label really gets.
 */
#include "visual/vistoollabel.h"

#include "app/wemglobaloptions.h"
#include "app/wemtoolspanel.h"
#include "core/filetext.h"
#include "core/processcontroller.h"

#include <QHash>
#include <QLabel>
#include <QPalette>
#include <QTime>

VisToolLabel::VisToolLabel(QObject *parent)
    : VisBase(parent)
    , m_label(new QLabel(QStringLiteral("Text")))
{
    setOwnedWidget(m_label);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    QPalette palette = m_label->palette();
    // Set for all three groups, so that the grey stays the same when the window loses focus or the
    // label is disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setBrush(group, QPalette::Window, QColor(220, 220, 220));
    m_label->setPalette(palette);
    m_label->setAutoFillBackground(true);
    // Until a setter is called, the getters return the label's own limits.
    m_minimumSize = m_label->minimumSize();
    m_maximumSize = m_label->maximumSize();
}

VisToolLabel::~VisToolLabel() = default;

QFont VisToolLabel::font() const
{
    return m_label ? m_label->font() : QFont();
}

bool VisToolLabel::hasOwnFont() const
{
    // Qt sets this attribute when a font is set on the widget itself; a font inherited from the
    // parent leaves it off.
    return m_label && m_label->testAttribute(Qt::WA_SetFont);
}

QSize VisToolLabel::minimumSize() const
{
    return m_minimumSize;
}

QSize VisToolLabel::maximumSize() const
{
    return m_maximumSize;
}

void VisToolLabel::setFont(QFont font)
{
    if (m_label)
        m_label->setFont(font);
}

void VisToolLabel::setMinimumSize(QSize size)
{
    m_minimumSize = size;
    if (m_label)
        m_label->setMinimumSize(shownMinimumSize(size));
}

void VisToolLabel::setMaximumSize(QSize size)
{
    m_maximumSize = size;
    if (m_label)
        m_label->setMaximumSize(shownMaximumSize(size));
}

QString VisToolLabel::substitute(const QString &pattern)
{
    // Left to right over the pattern only: a replaced token's later occurrences take the
    // same text, and what a value brings in is never read as a token.
    QHash<QString, QString> values;
    QString shown;
    int from = 0;
    while (true) {
        const int open = pattern.indexOf(QLatin1Char('['), from);
        const int close = open < 0 ? -1 : pattern.indexOf(QLatin1Char(']'), open + 1);
        // Without a complete token the rest is copied as it stands, so a lone "[" stays visible.
        // For "At [T]!" open is 3 and close is 5; the next round starts at 6, finds no bracket and
        // adds "!".
        if (close < 0) {
            shown += pattern.midRef(from);
            return shown;
        }
        const QString token = pattern.mid(open, close - open + 1);
        auto known = values.constFind(token);
        if (known == values.constEnd()) {
            const QString name = token.mid(1, token.size() - 2);
            // Stays empty for a name that is no option, so the token vanishes from the shown text.
            QString text;
            if (WemGlobalOptions::optionIndex(name) >= 0) {
                const QVariant value = WemGlobalOptions::value(name);
                text = value.type() == QVariant::Time ? value.toTime().toString(QStringLiteral("hh:mm:ss"))
                                                      : value.toString();
            }
            known = values.insert(token, text);
        }
        shown += pattern.midRef(from, open - from);
        shown += known.value();
        from = close + 1;
    }
}

void VisToolLabel::setText(QString text)
{
    m_text = text;
    if (m_label)
        m_label->setText(filetext::caption(substitute(text)));
}

void VisToolLabel::refreshState()
{
    setText(m_text);
}

void VisToolLabel::start(ProcessController *controller)
{
    if (controller)
        controller->registerRefresh(this);
    VisBase::start(controller);
}

bool VisToolLabel::canBeChildOf(Component *parent, int mode)
{
    Q_UNUSED(mode)
    return qobject_cast<WemToolsPanel *>(parent) != nullptr;
}

void VisToolLabel::copyContentTo(Component *target)
{
    VisBase::copyContentTo(target);
    auto *copy = qobject_cast<VisToolLabel *>(target);
    if (!copy)
        return;
    copy->setText(m_text);
    // An inherited font stays inherited in the copy.
    if (hasOwnFont())
        copy->setFont(font());
    // These are the limits asked for, not the label's own: the copy's setters convert them for
    // showing, and converted values would go through that twice.
    copy->setMinimumSize(minimumSize());
    copy->setMaximumSize(maximumSize());
}
