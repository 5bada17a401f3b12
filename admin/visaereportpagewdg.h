#pragma once

#include <QFrame>
#include <QPointer>

class QLineEdit;
class VisReportPage;

// The reports folder of one report page: "Сохранить настройки" sets and stores it,
// "Создать ini-файл" also writes a starting "reports.ini" into the folder the report page
// reads, made when missing.
class VisAEReportPageWdg : public QFrame
{
    Q_OBJECT
public:
    explicit VisAEReportPageWdg(QWidget *parent = nullptr);

    // The edit shows the page's folder as set.
    void setReportPage(VisReportPage *page);
    QLineEdit *folderEdit() const { return m_folder; }

    // The template name a new "reports.ini" lists (kept as the program has always
    // written it).
    static QString exampleReport();

private slots:
    void createIniFile();
    void saveRPSettings();

private:
    bool saveSettings();
    void tell(const QString &text);

    QLineEdit *m_folder;
    QPointer<VisReportPage> m_page;
};
