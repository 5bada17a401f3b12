#pragma once

#include <QPointer>

class IWemCardReader;
class IWemUserEx;
class QObject;
class QWidget;

// The store and the card reader that the user administration works with: interfaces of
// project components, not owned. A component deleted meanwhile gives null, never a
// dangling interface.
class UserExServices
{
public:
    UserExServices() = default;
    UserExServices(IWemUserEx *store, IWemCardReader *reader);

    IWemUserEx *store() const;
    IWemCardReader *reader() const;

    // Tells the administrator that the store refused a write (the store itself logs why).
    static void tellWriteRefused(QWidget *parent);

private:
    IWemUserEx *m_store = nullptr;
    IWemCardReader *m_reader = nullptr;
    // Null when the interface is no QObject's: then nothing can tell that it went.
    QPointer<QObject> m_storeObject;
    QPointer<QObject> m_readerObject;
    bool m_storeGuarded = false;
    bool m_readerGuarded = false;
};
