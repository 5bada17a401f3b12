/*
 * Keeps a snapshot of the client's tag names as rows, and asks the client for a value whenever a
 * view wants one. resetClient takes the first snapshot and starts the timer, whose refresh either
 * takes a new snapshot or signals the value column. The client may replace its list between two
 * ticks, so reading and writing both go through tagIndexOf, which turns a row into the tag's
 * present index. Subclasses supply the names, values and writes, while the checks, the log and the
 * last refusal are kept here.
 */
#include "admin/visaeclienttagmodel.h"

#include "app/visualproject.h"
#include "core/captionitem.h"
#include "core/classlogger.h"
#include "core/filetext.h"
#include "core/wemuser.h"
#include "providers/comm/iwemcurrenttag.h"

#include "core/wemtimer.h"

VisAEClientTagModel::VisAEClientTagModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void VisAEClientTagModel::setProject(VisualProject *project)
{
    m_project = project;
}

// The interface pointer cannot notice a deletion by itself: tags() hands it out only while
// m_client, the object behind it, is alive. A later call switches to another client and goes on
// using the same timer.
void VisAEClientTagModel::resetClient(QObject *client, IWemCurrentTag *tags)
{
    beginResetModel();
    m_client = client;
    m_tags = client ? tags : nullptr;
    takeNames();
    if (!m_timer) {
        m_timer = new WemTimer(this);
        connect(m_timer, &WemTimer::timeout, this, &VisAEClientTagModel::refresh);
        m_timer->start(refreshMs);
    }
    endResetModel();
}

// Changes the number of rows, so it must run between beginResetModel and endResetModel.
void VisAEClientTagModel::takeNames()
{
    m_names.clear();
    m_serial = 0;
    if (!tags())
        return;
    // The serial first: a list replaced while the names are read shows as a new serial.
    m_serial = tags()->tagListSerial();
    const int count = clientTagCount();
    m_names.reserve(count);
    for (int i = 0; i < count; ++i)
        m_names.append(clientTagName(i));
}

// Compares serials where the client has one. A serial of 0 means it has none, and then the count
// and the names are compared one by one. Without a client the list counts as the same only when no
// rows are left, so the first refresh after the client has gone empties the table.
bool VisAEClientTagModel::sameList() const
{
    if (!tags())
        return m_names.isEmpty();
    const quint64 serial = tags()->tagListSerial();
    if (serial != 0)
        return serial == m_serial;
    // A client that cannot tell: the names themselves.
    const int count = clientTagCount();
    if (count != m_names.size())
        return false;
    for (int i = 0; i < count; ++i) {
        if (clientTagName(i) != m_names.at(i))
            return false;
    }
    return true;
}

// Tries the cheap answers first. Say row 3 shows "P1" and a reload moved that tag to index 5: the
// serial differs, index 3 holds another name, and the search by name gives 5.
int VisAEClientTagModel::tagIndexOf(int row) const
{
    if (!tags() || row < 0 || row >= m_names.size())
        return -1;
    const quint64 serial = tags()->tagListSerial();
    if (serial != 0 && serial == m_serial)
        return row;
    const QString &name = m_names.at(row);
    // The row's own place is checked before the search, so that of two tags with the same name
    // each row keeps its own while they stay in place.
    if (row < clientTagCount() && clientTagName(row) == name)
        return row;
    const int index = tags()->tagIndex(name);
    return index >= 0 ? index : -1;
}

int VisAEClientTagModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no rows below them.
    return parent.isValid() ? 0 : m_names.size();
}

int VisAEClientTagModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant VisAEClientTagModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !tags() || index.row() >= m_names.size())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return index.column() == 1 ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    // The names and the values come from the client's server: the view lays them out
    // within the display bound, an editor of the value and a copy take them whole.
    const auto shown = [role](const QVariant &value) { return role == Qt::DisplayRole ? captionData(value) : value; };
    if (index.column() == 0)
        return shown(m_names.at(index.row()));
    // A tag that has left the list shows an empty value until refresh takes the names anew.
    const int tag = tagIndexOf(index.row());
    return tag < 0 ? QVariant() : shown(tagValue(tag));
}

QVariant VisAEClientTagModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section == 0)
        return QStringLiteral("Название тега");
    if (section == 1)
        return QStringLiteral("Значение");
    return QVariant();
}

Qt::ItemFlags VisAEClientTagModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags base = QAbstractTableModel::flags(index);
    return index.column() == 1 ? base | Qt::ItemIsEditable : base;
}

// A wrong column or role leaves lastRefusal as it was; past that check each way out sets it, so a
// caller may read it after a false for a value cell.
bool VisAEClientTagModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != 1 || role != Qt::EditRole)
        return false;
    if (!tags() || index.row() >= m_names.size()) {
        // The client went, or the rows were taken anew under the caller.
        m_lastRefusal = TagGone;
        return false;
    }
    // A copy, so that the log names the tag the caller meant even if the rows are taken anew
    // during the write.
    const QString name = m_names.at(index.row());
    // The client would drop the write without a word.
    if (clientReadOnly())
        return refuse(ReadOnlyClient, name, value);
    const int tag = tagIndexOf(index.row());
    if (tag < 0)
        return refuse(TagGone, name, value);
    if (!writeTag(tag, value))
        return refuse(ValueDoesNotFit, name, value);
    m_lastRefusal = NotRefused;
    WemUser *user = m_project ? m_project->user() : nullptr;
    logInfo(QStringLiteral("Тег \"%1\" = \"%2\" записан из настроек проекта, пользователь \"%3\".")
                .arg(filetext::cut(name), filetext::cut(value.toString()), user ? filetext::cut(user->name) : QString()),
            WEM_SENDER);
    // Makes the views ask data again, so they show what the client returns and not the text that
    // was typed.
    emit dataChanged(index, index);
    return true;
}

// Returns false so that setData can pass it straight on. A value that does not fit is only logged
// and leaves the telling to the caller; the other two reasons also emit writeRefused.
bool VisAEClientTagModel::refuse(Refusal why, const QString &name, const QVariant &value)
{
    m_lastRefusal = why;
    if (why == ValueDoesNotFit) {
        logWarning(QStringLiteral("Значение \"%1\" не подходит тегу \"%2\": не записано.").arg(filetext::cut(value.toString()), filetext::cut(name)),
                   WEM_SENDER);
        return false;
    }
    const QString reason = why == ReadOnlyClient ? QStringLiteral("клиент только для чтения")
                                                 : QStringLiteral("тега больше нет в списке клиента");
    WemUser *user = m_project ? m_project->user() : nullptr;
    logWarning(QStringLiteral("Тег \"%1\" = \"%2\" не записан из настроек проекта: %3, пользователь \"%4\".")
                   .arg(filetext::cut(name), filetext::cut(value.toString()), reason, user ? filetext::cut(user->name) : QString()),
               WEM_SENDER);
    emit writeRefused(QStringLiteral("Тег \"%1\" не записан: %2.").arg(filetext::cut(name), reason));
    return false;
}

// Spaces around a flag or a number are ignored, and the rest must convert as a whole and within
// range: "3000000000" is refused for TagInt and taken for TagLong. Numbers are read in the C
// locale, so "1,5" is no TagDouble. An empty text suits only a string, and an unknown type takes
// nothing.
bool VisAEClientTagModel::textFits(int tagType, const QString &text)
{
    bool ok = false;
    switch (tagType) {
    case IWemCurrentTag::TagBool: {
        const QString t = text.trimmed().toLower();
        return t == "0" || t == "1" || t == "true" || t == "false";
    }
    case IWemCurrentTag::TagInt:
        text.trimmed().toInt(&ok);
        return ok;
    case IWemCurrentTag::TagLong:
        text.trimmed().toLongLong(&ok);
        return ok;
    case IWemCurrentTag::TagDouble:
        text.trimmed().toDouble(&ok);
        return ok;
    case IWemCurrentTag::TagString:
        return true;
    default:
        return false;
    }
}

// A reset costs the views their selection and any open editor, so it is done only when the list
// differs. Otherwise the value column is signalled from the first row to the last, which needs at
// least one row.
void VisAEClientTagModel::refresh()
{
    if (!sameList()) {
        beginResetModel();
        takeNames();
        endResetModel();
        return;
    }
    if (!m_names.isEmpty())
        emit dataChanged(index(0, 1), index(m_names.size() - 1, 1), {Qt::DisplayRole});
}
