#pragma once

#include "core/wemdataprovider.h"
#include "providers/db/iwemmessagestore.h"
#include "providers/db/iwemtaghistory.h"

// The common base of the message-database providers, which answer IWemMessageStore and
// IWemTagHistory in one class.
//
// Callers cast a provider to an interface by the interface's id or by its class name;
// moc answers class names only for direct bases, and the two adapters below stand
// between a provider and those two interfaces.
class MessageDbProvider : public WemDataProvider
{
public:
    using WemDataProvider::WemDataProvider;
    void *qt_metacast(const char *className) override;
};

// IWemMessageStore and IWemTagHistory both declare isActive(), for two different
// databases; these two give each its own name, so that one class can answer both.
class MessageDbStoreBase : public IWemMessageStore
{
public:
    bool isActive() final { return isMessageStoreActive(); }

protected:
    virtual bool isMessageStoreActive() = 0;
};

class MessageDbHistoryBase : public IWemTagHistory
{
public:
    bool isActive() final { return isTagHistoryActive(); }

protected:
    virtual bool isTagHistoryActive() = 0;
};
