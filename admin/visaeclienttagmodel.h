#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QString>
#include <QStringList>

class IWemCurrentTag;
class VisualProject;
class WemTimer;

// The live tags of a TCP client: name and value per row. The rows hold the names the
// client listed when they were last taken, and a cell reaches its tag by that name: the
// row's own position while the client's list is the same (its tagListSerial), else the
// tag found by name, so that a write made just after the client reloaded its list goes
// to the tag shown, or nowhere. Every 500 ms the value column is signalled as changed,
// and a list the client reloaded resets the rows. A written or refused value is logged
// with the tag, the value and the user.
class VisAEClientTagModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int refreshMs = 500;

    // Why a write did not go out.
    enum Refusal {
        NotRefused,
        ValueDoesNotFit, // an integer tag and "1.5", a number tag and "abc"
        ReadOnlyClient,  // the client's read-only setting is on
        TagGone,         // the client's list no longer holds the row's tag
    };

    explicit VisAEClientTagModel(QObject *parent = nullptr);

    // The project whose logged-in user the write log names; may be null.
    void setProject(VisualProject *project);
    bool hasClient() const { return !m_client.isNull(); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Column 1, edit role: writes the value to the row's tag. False, with lastRefusal
    // set, for a write that did not go out.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // Why the last write that setData took up did not go out; NotRefused after one that
    // did.
    Refusal lastRefusal() const { return m_lastRefusal; }

    // Whether a tag of the type takes the text as its value.
    static bool textFits(int tagType, const QString &text);

signals:
    // A write refused for the client's or the tag's sake (read-only, tag gone), with the
    // text for the administrator.
    void writeRefused(const QString &text);

protected:
    // Resets the model onto the client (its tag interface and the object behind it).
    void resetClient(QObject *client, IWemCurrentTag *tags);
    IWemCurrentTag *tags() const { return m_client ? m_tags : nullptr; }
    virtual bool clientReadOnly() const = 0;
    virtual int clientTagCount() const = 0;
    // By the tag's index in the client's list now.
    virtual QString clientTagName(int index) const = 0;
    // The value as the column shows it (its type decides how the column sorts).
    virtual QVariant tagValue(int index) const = 0;
    // Writes an accepted value; false when the value does not fit the tag.
    virtual bool writeTag(int index, const QVariant &value) = 0;

private:
    void refresh();
    // The client's serial and names now.
    void takeNames();
    // Whether the client's list is still the one the rows hold.
    bool sameList() const;
    // The index of the row's tag in the client's list now; -1 when it is gone.
    int tagIndexOf(int row) const;
    bool refuse(Refusal why, const QString &name, const QVariant &value);

    QPointer<QObject> m_client;
    IWemCurrentTag *m_tags = nullptr;
    QPointer<VisualProject> m_project;
    // Started with the first client.
    WemTimer *m_timer = nullptr;
    // The rows shown: the client's names at the last reset.
    QStringList m_names;
    quint64 m_serial = 0;
    Refusal m_lastRefusal = NotRefused;
};
