#include "reports/engine/rpdbibpp.h"

RpDbIBPP::RpDbIBPP(QObject *parent) : QObject(parent) {}

bool RpDbIBPP::addChild(QObject *)
{
    return false;
}

QObject *RpDbIBPP::child(int)
{
    return nullptr;
}

QString RpDbIBPP::name() const
{
    return objectName();
}
