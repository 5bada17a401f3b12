/*
 * Keeps two interface pointers and watches the QObject behind each, so that a getter gives null
 * once that object has been deleted.
 */
#include "users/userexservices.h"

#include "core/vismessagedialog.h"
#include "users/iwemcardreader.h"
#include "users/iwemuserex.h"

#include <QObject>

UserExServices::UserExServices(IWemUserEx *store, IWemCardReader *reader)
    : m_store(store)
    , m_reader(reader)
    , m_storeObject(dynamic_cast<QObject *>(store))
    , m_readerObject(dynamic_cast<QObject *>(reader))
{
    // Noted now, because later a null QPointer alone could not tell a deleted object from an
    // interface that never was a QObject's.
    m_storeGuarded = !m_storeObject.isNull();
    m_readerGuarded = !m_readerObject.isNull();
}

IWemUserEx *UserExServices::store() const
{
    return m_storeGuarded && !m_storeObject ? nullptr : m_store;
}

IWemCardReader *UserExServices::reader() const
{
    return m_readerGuarded && !m_readerObject ? nullptr : m_reader;
}

void UserExServices::tellWriteRefused(QWidget *parent)
{
    VisMessageDialog::warning(QStringLiteral("База пользователей не приняла изменение: оно не сохранено."),
                              QStringLiteral("WEM - Администрирование пользователей"), parent);
}
