#include "providers/db/dpstore.h"

#include "core/wemthing.h"
#include "providers/db/fb/database.h"
#include "../comm/modbusframe.h"
#include "./fb/../dpstore.h"
#include <QtCore/QString>
