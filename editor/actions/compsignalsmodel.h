#pragma once

#include <QAbstractItemModel>
#include <QMetaMethod>
#include <QPointer>

class Component;
class WemAction;

// A signal row of the signals model: named with the signal's normalized signature; its
// children are the actions stored on that signal.
class SignalLinks : public QObject
{
    Q_OBJECT
public:
    explicit SignalLinks(QObject *parent = nullptr);
};

// An action row of the signals model: named with the action's slot signature.
class ActionOfSignal : public QObject
{
    Q_OBJECT
public:
    explicit ActionOfSignal(QObject *parent = nullptr);

    // The sender's action; null once the action is gone.
    QPointer<WemAction> action;
};

// The signals of a component, each with the component's stored actions on it beneath.
// The signals are those of the component's class and of its bases below QObject (an
// action on an inherited signal is stored like any other and must be seen to be
// removed); QObject's own stay out. The model reads the component only on setObject and
// RefreshInfo; a sender deleted meanwhile empties it.
class CompSignalsModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit CompSignalsModel(QObject *parent = nullptr);
    ~CompSignalsModel() override;

    Component *sender() const;
    void setObject(Component *sender);

    // The signature of a signal row, or of the signal row above an action row; empty for
    // any other index.
    QString signalOf(const QModelIndex &index) const;
    // The action of an action row; null for any other index.
    WemAction *actionOf(const QModelIndex &index) const;

    // Adds an action on the signal of a signal row to the sender. False, and nothing
    // added, on an action row, without a signal, slot, receiver or sender. An action the
    // sender refuses (its class takes none, or an equal one is stored) is deleted, and the
    // result is false as well; actionsChanged() follows only a real addition.
    bool addAction(const QModelIndex &signalRow, const QString &slot, Component *receiver);
    // Removes and deletes the action of an action row; false for any other row.
    bool removeAction(const QModelIndex &actionRow);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The signatures of an object's methods of one kind (and, for slots, public access),
    // of its class and its bases below QObject, in declaration order, base first; a
    // signature redeclared by a derived class counts once.
    static QStringList methodSignatures(const QMetaObject *meta, QMetaMethod::MethodType type, bool publicOnly);

public slots:
    void RefreshInfo();

signals:
    // The sender's action list changed through this model.
    void actionsChanged();

private:
    void rebuild();
    void senderGone();

    QPointer<Component> m_sender;
    QObject *m_root = nullptr;
};
