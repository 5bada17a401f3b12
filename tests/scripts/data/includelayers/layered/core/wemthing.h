#pragma once

#include <QObject>
#include "core/component.h"
