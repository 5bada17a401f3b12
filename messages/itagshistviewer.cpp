/*
 * Common base of the tag-history viewers: it holds the provider behind a guard and gives the
 * derived viewers their defaults and window setup.
 */
#include "messages/itagshistviewer.h"

#include "core/filetext.h"
#include "providers/db/iwemtaghistory.h"

ITagsHistViewer::ITagsHistViewer(QWidget *parent)
    : QWidget(parent)
{
}

void ITagsHistViewer::setTagHistory(IWemTagHistory *history)
{
    m_history.reset(history);
}

IWemTagHistory *ITagsHistViewer::tagHistory() const
{
    return m_history.get();
}

void ITagsHistViewer::setLegends(const QStringList &legends)
{
    // The base keeps no legends; a viewer that shows them overrides this.
    Q_UNUSED(legends)
}

void ITagsHistViewer::changed_tags()
{
    changed_tags(QString());
}

void ITagsHistViewer::prepareAsWindow(const QString &title)
{
    setWindowFlags(Qt::Window | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(filetext::cut(title));
    resize(600, 400);
}
