#pragma once

#include <QString>
#include <QtPlugin>

// An access-card reader. Callers poll it; a card read before they started polling is
// dropped by taking its code once.
class IWemCardReader
{
public:
    virtual ~IWemCardReader() = default;

    // The reader works and reports no error.
    virtual bool isConnected() = 0;
    // Everything the reader reads from is present.
    virtual bool isAvailable() = 0;
    // A card was read since the last takeCardCode.
    virtual bool hasNewCard() = 0;
    // The code of the last card read; clears the new-card state.
    virtual QString takeCardCode() = 0;
    // Brings the reader's state up to date now.
    virtual void refresh() = 0;
};

Q_DECLARE_INTERFACE(IWemCardReader, "wem.equipment.IWemCardReader/1.0")
