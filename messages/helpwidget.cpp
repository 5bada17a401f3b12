#include "messages/helpwidget.h"

#include "core/wemfunctions.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

HelpWidget::HelpWidget(const QString &path, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_browser(new QTextBrowser(this))
    , m_closeButton(new QPushButton(QStringLiteral("Закрыть"), this))
{
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(5, 5, 5, 5);
    buttons->setSpacing(5);
    buttons->addStretch();
    buttons->addWidget(m_closeButton);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(m_browser);
    box->addLayout(buttons);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpWidget::updateTitle);

    m_browser->setSource(QUrl(path, QUrl::TolerantMode));
    m_browser->zoomIn(4);
    updateTitle();
}

void HelpWidget::updateTitle()
{
    setWindowTitle(QStringLiteral("Справка: %1").arg(m_browser->documentTitle()));
}

HelpWidget *HelpWidget::showHelpPage(const QString &page, QWidget *parent, int width, int height)
{
    auto *help = new HelpWidget(QStringLiteral("../Help_WEM/") + page, parent);
    // Nothing else would ever free a window without a parent.
    if (!parent)
        help->setAttribute(Qt::WA_DeleteOnClose);
    help->resize(width, height);
    if (parent)
        placeWidgetOver(help, parent, 0);
    else
        centerWidgetOnDesktop(help, 0);
    help->show();
    return help;
}
