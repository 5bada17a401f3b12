#include "admin/providerlinklabel.h"

#include "core/filetext.h"
#include "core/iwemprocessserver.h"
#include "core/wemtimer.h"

#include <QStringList>

ProviderLinkLabel::ProviderLinkLabel(QWidget *parent)
    : QLabel(parent)
    , m_timer(new WemTimer(this))
{
    // The provider's texts name hosts and files: plain text, whatever they hold.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setStyleSheet(QStringLiteral("color: red"));
    hide();
    connect(m_timer, &WemTimer::timeout, this, &ProviderLinkLabel::refresh);
}

void ProviderLinkLabel::setProvider(QObject *provider)
{
    m_provider = provider;
    if (provider)
        m_timer->start(refreshMs);
    else
        m_timer->stop();
    refresh();
}

QString ProviderLinkLabel::linkText(QObject *provider)
{
    auto *server = qobject_cast<IWemProcessServer *>(provider);
    if (!server || !server->isFault())
        return QString();
    QStringList lines{server->faultText().trimmed(), server->stateText().trimmed()};
    lines.removeAll(QString());
    return lines.join(QLatin1Char('\n'));
}

void ProviderLinkLabel::refresh()
{
    // The provider's fault names its host and files as the project gives them.
    const QString text = filetext::caption(linkText(m_provider.data()));
    if (text != this->text())
        setText(text);
    setVisible(!text.isEmpty());
}
