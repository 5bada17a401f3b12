/*
 * Constructors of the property test classes, which only pass the parent on, and the one function
 * that makes these classes and their opaque value type known to the registry and the meta-type
 * system.
 */
#include "tests/support/testallproperties.h"

#include "core/classregistry.h"

TestPropertyBase::TestPropertyBase(QObject *parent)
    : TestComponent(parent)
{
}

TestAllProperties::TestAllProperties(QObject *parent)
    : TestPropertyBase(parent)
{
}

TestNoXmlForm::TestNoXmlForm(QObject *parent)
    : TestComponent(parent)
{
}

void registerTestClasses()
{
    registerComponentClasses();
    qRegisterMetaType<TestOpaqueValue>("TestOpaqueValue");
    for (const QMetaObject *meta :
         {&TestComponent::staticMetaObject, &TestDerivedComponent::staticMetaObject,
          &TestNoConstructorComponent::staticMetaObject, &TestPropertyBase::staticMetaObject,
          &TestAllProperties::staticMetaObject, &TestNoXmlForm::staticMetaObject}) {
        // A name already found is skipped, so tests may call this repeatedly.
        if (!findComponentClass(meta->className()))
            registerComponentClass(meta);
    }
}
