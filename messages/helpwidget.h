#pragma once

#include <QString>
#include <QWidget>

class QPushButton;
class QTextBrowser;
class QUrl;

// A small tool window over its parent that shows one page of the help folder.
class HelpWidget : public QWidget
{
    Q_OBJECT
public:
    // Shows the page at the path (parsed tolerantly as a URL), zoomed in by 4 steps; a
    // page that is not there is named in the window, with the path it was looked for at.
    HelpWidget(const QString &path, QWidget *parent);

    // Opens "../Help_WEM/" + page in a new window of that size, centred over the parent
    // (or on the desktop without one), and returns at once. The parent owns the window;
    // one without a parent frees itself when closed.
    static HelpWidget *showHelpPage(const QString &page, QWidget *parent, int width, int height);

    QTextBrowser *browser() const { return m_browser; }
    QPushButton *closeButton() const { return m_closeButton; }

private:
    // The absolute path of a file page that is not there; empty when it is, or when the
    // page is no file.
    static QString missingPage(const QUrl &url);
    void updateTitle();

    QTextBrowser *m_browser = nullptr;
    QPushButton *m_closeButton = nullptr;
};
