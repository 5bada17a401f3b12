// Precompiled header of the library and the tests: the Qt headers nearly every file includes.
#pragma once
#ifdef __cplusplus
#include <QtCore>
#include <QtGui>
#include <QtWidgets>
#endif
