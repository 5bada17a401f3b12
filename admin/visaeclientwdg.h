#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QCheckBox;
class ProviderLinkLabel;
class QLineEdit;
class QPoint;
class QPushButton;
class QSortFilterProxyModel;
class QTabWidget;
class QTableView;
class VisAEClientTagModel;
class WemSettings;

// Base of the TCP client pages: "Настройки" edits the client's connection and saves it in
// the client's run-time settings; "Теги" shows the client's live tags, filtered by name
// (wildcard or RegExp), sorted by a header click, written cell by cell or, after a
// question, to every shown tag. The filter text is kept per panel in the administrator
// settings.
class VisAEClientWdg : public QWidget
{
    Q_OBJECT
public:
    ~VisAEClientWdg() override;

    QTabWidget *tabs() const { return m_tabs; }
    QLineEdit *hostEdit() const { return m_host; }
    QLineEdit *portEdit() const { return m_port; }
    QLineEdit *serverFilterEdit() const { return m_serverFilter; }
    QCheckBox *reloadBox() const { return m_reload; }
    QCheckBox *readOnlyBox() const { return m_readOnly; }
    // Null on a page without the CRC switch.
    QCheckBox *crcBox() const { return m_crc; }
    QPushButton *saveButton() const { return m_save; }
    QLineEdit *filterEdit() const { return m_filter; }
    QCheckBox *regExpBox() const { return m_regExp; }
    QTableView *table() const { return m_table; }
    QSortFilterProxyModel *proxy() const { return m_proxy; }
    // Under the table: why the client delivers no data; hidden while it does.
    ProviderLinkLabel *linkStateLabel() const { return m_linkState; }

public slots:
    // Writes the current value cell's text to every row the filter shows, after
    // "Записать V в N тегов?" is answered "Да"; tells how many writes were refused, and
    // why.
    void setValueToAll();
    // The current cell's text to the clipboard.
    void copyTagName();

protected:
    VisAEClientWdg(VisAEClientTagModel *model, bool withCrc, int maxSectionWidth);
    // Keeps the administrator settings and the panel's name, and restores the filter.
    void setupFilter(WemSettings *adminSettings, const QString &panelName);
    // Fills the settings tab from the client.
    void fillSettings(const QString &host, int port, const QString &serverFilter, bool reload, bool readOnly,
                      bool crc);
    // Takes the settings tab into the client and saves them; true when they reached the
    // settings file.
    virtual bool storeClientSettings(const QString &host, int port, const QString &serverFilter, bool reload,
                                     bool readOnly, bool crc) = 0;

private slots:
    void changeFilter(const QString &text);
    void flipFilter(int state);
    void menuRequest(const QPoint &pos);
    void saveClientSettings();
    // A cell's write that the model refused for the client's or the tag's sake.
    void tellRefusal(const QString &text);

private:
    void loadLastFilter();
    void saveLastFilter();

    QTabWidget *m_tabs;
    QLineEdit *m_host;
    QLineEdit *m_port;
    QLineEdit *m_serverFilter;
    QCheckBox *m_reload;
    QCheckBox *m_readOnly;
    QCheckBox *m_crc = nullptr;
    QPushButton *m_save;
    QLineEdit *m_filter;
    QCheckBox *m_regExp;
    VisAEClientTagModel *m_model;
    QSortFilterProxyModel *m_proxy;
    QTableView *m_table;
    ProviderLinkLabel *m_linkState;
    QPointer<WemSettings> m_adminSettings;
    QString m_panelName;
    // Inside "Установить всем...", which tells its refusals in one text.
    bool m_writingAll = false;
};
