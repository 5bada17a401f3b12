#pragma once

#include <QDialog>
#include <QMap>
#include <QString>
#include <QStringList>

class IWemTagHistory;
class QTreeWidget;
class QTreeWidgetItem;
class TrendsViewer;

// The window of trend sets: their names in a tree on the left, a trend viewer on the
// right. A click on a name draws that set: its tags with their divisors, its legends,
// the set's colour for the first curve and the next dark colours for the others.
class GraphWdg : public QDialog
{
    Q_OBJECT
public:
    explicit GraphWdg(QWidget *parent = nullptr);
    ~GraphWdg() override;

    // Replaces a set of the same name.
    void addTrendSet(const QString &name, const QString &tags, const QString &colour, const QString &legends,
                     int refreshTime);
    void setTagHistory(IWemTagHistory *history);

    // The divisor of a tag text "name/divisor": the number after the first "/" when it
    // is above 0, else 1.
    static int tagDivisor(const QString &tagText);

    TrendsViewer *viewer() const { return m_viewer; }
    QTreeWidget *tree() const { return m_tree; }
    QStringList setNames() const { return m_sets.keys(); }
    QStringList setFields(const QString &name) const { return m_sets.value(name); }
    int setRefreshTime(const QString &name) const { return m_refreshTimes.value(name, 1); }

public slots:
    void clickeItem(QTreeWidgetItem *item, int column);
    // Enter does not close the window.
    void accept() override;
    // Escape and the title bar close the window.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    TrendsViewer *m_viewer = nullptr;
    QTreeWidget *m_tree = nullptr;
    // Name -> tags text, legends text, colour text.
    QMap<QString, QStringList> m_sets;
    QMap<QString, int> m_refreshTimes;
};
