#include "reports/engine/rpdataset.h"

#include "core/filetext.h"

RpDataSet::RpDataSet(QObject *parent) : QObject(parent) {}

bool RpDataSet::addChild(QObject *)
{
    return false;
}

QObject *RpDataSet::child(int)
{
    return nullptr;
}

QString RpDataSet::name() const
{
    return objectName();
}

bool RpDataSet::setExtDataSource(IRpDataSetExt *)
{
    return false;
}

void RpDataSet::close() {}

qint64 RpDataSet::heldBytes() const
{
    return 0;
}

void RpDataSet::readAhead(RpDataStorage *, QObject *, ReadAnswer answer)
{
    answer(QString());
}

QString RpDataSet::notReadAheadText(const QString &source) const
{
    return QStringLiteral("%1\nДанные набора %2 не прочитаны до формирования отчёта.")
        .arg(filetext::cut(source), filetext::cut(name()));
}
