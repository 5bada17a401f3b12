#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QString>

class IWemCurrentTag;
class VisualProject;
class WemTimer;

// The live tags of a TCP client: name and value per row. Every 500 ms the value column is
// signalled as changed, and a tag list that the client reloaded with another length
// resets the rows. A written value is logged with the tag, the value and the user.
class VisAEClientTagModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int refreshMs = 500;

    explicit VisAEClientTagModel(QObject *parent = nullptr);

    // The project whose logged-in user the write log names; may be null.
    void setProject(VisualProject *project);
    bool hasClient() const { return !m_client.isNull(); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Column 1, edit role: writes the value to the row's tag. False for a value the tag
    // cannot take (an integer tag and "1.5", a number tag and "abc").
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Whether a tag of the type takes the text as its value.
    static bool textFits(int tagType, const QString &text);

protected:
    // Resets the model onto the client (its tag interface and the object behind it).
    void resetClient(QObject *client, IWemCurrentTag *tags);
    IWemCurrentTag *tags() const { return m_client ? m_tags : nullptr; }
    virtual int clientTagCount() const = 0;
    virtual QString clientTagName(int row) const = 0;
    // The value as the column shows it (its type decides how the column sorts).
    virtual QVariant tagValue(int row) const = 0;
    // Writes an accepted value; false when the value does not fit the tag.
    virtual bool writeTag(int row, const QVariant &value) = 0;

private:
    QPointer<QObject> m_client;
    IWemCurrentTag *m_tags = nullptr;
    QPointer<VisualProject> m_project;
    // Started with the first client.
    WemTimer *m_timer = nullptr;
    void refresh();
    // The rows shown: the client's count at the last reset or tick.
    int m_rows = 0;
};
