#pragma once

#include <QString>

class QObject;

// Makes the objects of a template file by class name while LSFilter reads it.
class LSClassFactory
{
public:
    virtual ~LSClassFactory() = default;
    // A new object without parent, or nullptr for a class the factory does not make.
    virtual QObject *create(const QString &className) = 0;
};
