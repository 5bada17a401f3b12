#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;

// Delegate of the property views: the row's item paints its value cell when it wants to
// and makes, fills and reads its own editor; otherwise the styled delegate does. An
// editor in which the user typed or chose nothing writes nothing: with several objects
// selected it would give them all the first one's value. A floating-point value is shown
// and edited as text with the precision it holds (a spin box would round it).
class WemPropertyDelegat : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit WemPropertyDelegat(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // A floating-point value in the precision it holds.
    QString displayText(const QVariant &value, const QLocale &locale) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // Writes what the view's open editor holds, then closes it: before the view's model
    // is given other objects.
    static void commitOpenEditor(QAbstractItemView *view);

public slots:
    // The editor's value goes into the property, then the editor closes.
    void commit(QWidget *editor);
    // The editor closes without writing.
    void rollback(QWidget *editor);

private slots:
    void markEdited();

private:
    // Watches the editor for what the user does; false when it has nothing to watch.
    bool watchEditor(QWidget *editor) const;
};
