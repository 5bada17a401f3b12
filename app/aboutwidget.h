#pragma once

#include <QDialog>

class QTabWidget;
class QTextBrowser;

// The program's about box: its name, version and build time on one tab, the version
// history on the other; fixed at 400 pixels wide.
class AboutWidget : public QDialog
{
    Q_OBJECT
public:
    explicit AboutWidget(QWidget *parent = nullptr);

    static QString versionText();
    // The version history, or empty text when the resource cannot be read.
    static QString readHistory(const QString &resource);

    QTabWidget *tabs() const { return m_tabs; }
    QTextBrowser *history() const { return m_history; }

private:
    QTabWidget *m_tabs;
    QTextBrowser *m_history;
};
