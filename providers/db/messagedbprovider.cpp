#include "providers/db/messagedbprovider.h"

#include <cstring>

void *MessageDbProvider::qt_metacast(const char *className)
{
    if (className && std::strcmp(className, "IWemMessageStore") == 0)
        return dynamic_cast<IWemMessageStore *>(this);
    if (className && std::strcmp(className, "IWemTagHistory") == 0)
        return dynamic_cast<IWemTagHistory *>(this);
    return WemDataProvider::qt_metacast(className);
}
