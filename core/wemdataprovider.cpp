/*
 * Passes the parent on to Component and sets up nothing more.
 */
#include "core/wemdataprovider.h"

WemDataProvider::WemDataProvider(QObject *parent)
    : Component(parent)
{
}
