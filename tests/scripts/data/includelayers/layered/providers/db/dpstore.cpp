#include "providers/db/dpstore.h"

#include "core/wemthing.h"
#include "providers/db/fb/database.h"
#include <QtCore/QString>
