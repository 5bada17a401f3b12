#pragma once

#include <QList>

struct QMetaObject;
class Component;

// The component classes a project may contain, by class name. The project and clipboard
// readers create components through it, the editor offers its classes, and copying
// clones children the same way. Nothing registers itself: registerComponentClasses()
// fills the registry once at start-up.
//
// The registry keeps one fixed canonical order of the creatable classes; a class takes its
// rank in it whatever order the subsystem folders register in, a class outside that order
// goes after all ranked ones in registration order.

// Places the meta-object at its rank. A class registered twice has two entries; lookups
// find the first. False only for a null meta-object, which is not registered.
bool registerComponentClass(const QMetaObject *meta);
// The registered classes in canonical order.
QList<const QMetaObject *> componentClasses();
// The first registered class whose name equals the text byte for byte; null when none.
const QMetaObject *findComponentClass(const char *className);

// Registers the classes of every subsystem folder (once; later calls register no class
// again) and the property value types "WemLink", "WemLinkList", "WemParameterList",
// "WemMessageDescriptionList" and "WemPositionSet" with the meta-type system and the
// property-type table. The list types can be walked with QSequentialIterable.
void registerComponentClasses();
// Empties the registry, so that registerComponentClasses() fills it again (tests).
void clearComponentClasses();

// One registration function per subsystem folder, called by registerComponentClasses.
// (Declared here as the folders get classes.)
void registerAppClasses();
void registerEquipmentClasses();
void registerDbClasses();
void registerUsersClasses();
void registerCommClasses();
void registerMessagesClasses();
void registerRoutesClasses();
void registerVisualClasses();
void registerAdminClasses();
void registerReportsClasses();
void registerThermoClasses();

enum class ComponentCreation {
    Created,
    UnknownClass,   // no registered class of that name
    CreationFailed, // the class is known but no Component was made (no invokable constructor)
};

// A new component of the named class without parent, made through its invokable
// constructor without arguments; null for an unknown class or a creation failure, which
// `outcome` (when given) tells apart.
Component *createComponent(const char *className, ComponentCreation *outcome = nullptr);
