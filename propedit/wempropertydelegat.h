#pragma once

#include <QStyledItemDelegate>

// Delegate of the property views: the row's item paints its value cell when it wants to
// and makes, fills and reads its own editor; otherwise the styled delegate does.
class WemPropertyDelegat : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit WemPropertyDelegat(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

public slots:
    // The editor's value goes into the property, then the editor closes.
    void commit(QWidget *editor);
    // The editor closes without writing.
    void rollback(QWidget *editor);
};
