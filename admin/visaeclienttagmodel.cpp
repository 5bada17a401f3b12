#include "admin/visaeclienttagmodel.h"

#include "app/visualproject.h"
#include "core/classlogger.h"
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

void VisAEClientTagModel::resetClient(QObject *client, IWemCurrentTag *tags)
{
    beginResetModel();
    m_client = client;
    m_tags = client ? tags : nullptr;
    m_rows = m_tags ? clientTagCount() : 0;
    if (!m_timer) {
        m_timer = new WemTimer(this);
        connect(m_timer, &WemTimer::timeout, this, &VisAEClientTagModel::refresh);
        m_timer->start(refreshMs);
    }
    endResetModel();
}

int VisAEClientTagModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int VisAEClientTagModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant VisAEClientTagModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !tags() || index.row() >= m_rows)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return index.column() == 1 ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    // The client may have shortened its list since the last tick.
    if (index.row() >= clientTagCount())
        return QVariant();
    return index.column() == 0 ? QVariant(clientTagName(index.row())) : tagValue(index.row());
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

bool VisAEClientTagModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != 1 || role != Qt::EditRole || !tags()
        || index.row() >= qMin(m_rows, clientTagCount()))
        return false;
    const QString name = clientTagName(index.row());
    if (!writeTag(index.row(), value)) {
        logWarning(QStringLiteral("Значение \"%1\" не подходит тегу \"%2\": не записано.").arg(value.toString(), name),
                   WEM_SENDER);
        return false;
    }
    WemUser *user = m_project ? m_project->user() : nullptr;
    logInfo(QStringLiteral("Тег \"%1\" = \"%2\" записан из настроек проекта, пользователь \"%3\".")
                .arg(name, value.toString(), user ? user->name : QString()),
            WEM_SENDER);
    emit dataChanged(index, index);
    return true;
}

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

void VisAEClientTagModel::refresh()
{
    const int count = tags() ? clientTagCount() : 0;
    if (count != m_rows) {
        beginResetModel();
        m_rows = count;
        endResetModel();
        return;
    }
    if (m_rows > 0)
        emit dataChanged(index(0, 1), index(m_rows - 1, 1), {Qt::DisplayRole});
}
