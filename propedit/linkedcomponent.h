#pragma once

class Component;
class QObject;

// The component that the object's link property of that name points to; null when the
// object has no such property, the property holds no link, or the link is empty.
Component *linkedComponent(const QObject *object, const char *linkProperty);
