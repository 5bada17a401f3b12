#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QPushButton;
class QWebView;

// The program's one help window: a web view over the HTML pages of the help folder, with
// home, back, forward and close. Made by the first showPage, hidden by close, shown again
// with its history by the next showPage; deleted before the application object.
class HelpBrowset : public QWidget
{
    Q_OBJECT
public:
    explicit HelpBrowset(QWidget *parent = nullptr);

    // Shows the page of the folder (the help folder when empty) at the fragment in the
    // single window, and brings the window to the front.
    static void showPage(const QString &page, const QString &fragment, const QString &folder);
    // The single window; null before the first showPage.
    static HelpBrowset *instance();

    QWebView *view() const { return m_view; }
    QString folder() const { return m_folder; }

private slots:
    void goHome();
    void updateWindowTittle();
    // A page missing from the window's folder gives way to the help folder's
    // "index.html", and that to the built-in page.
    void loadPage(const QString &page, const QString &fragment);
    void loadPage(const QString &page);

private:
    QWebView *m_view;
    QPushButton *m_home;
    QPushButton *m_back;
    QPushButton *m_forward;
    QPushButton *m_close;
    QString m_folder;
};
