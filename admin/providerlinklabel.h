#pragma once

#include <QLabel>
#include <QPointer>

class WemTimer;

// A line on a settings page that tells the administrator why the page's provider has no
// link: while the provider reports a fault, its own fault text and state lines; hidden
// otherwise, and for an object that is no data provider. It reads the provider's state
// flags every 500 ms, never its peer, so a server that hangs holds the page up nowhere.
class ProviderLinkLabel : public QLabel
{
    Q_OBJECT
public:
    static constexpr int refreshMs = 500;

    explicit ProviderLinkLabel(QWidget *parent = nullptr);

    // Not owned; may go while the page is open. Refreshes at once.
    void setProvider(QObject *provider);
    // The text the line shows for the provider.
    static QString linkText(QObject *provider);

private:
    void refresh();

    QPointer<QObject> m_provider;
    WemTimer *m_timer;
};
