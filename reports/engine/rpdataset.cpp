#include "reports/engine/rpdataset.h"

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

void RpDataSet::readAhead(RpDataStorage *, QObject *, ReadAnswer answer)
{
    answer(QString());
}
