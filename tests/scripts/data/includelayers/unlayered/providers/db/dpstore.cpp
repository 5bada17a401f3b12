#include "providers/db/dpstore.h"

#include "core/wemthing.h"
#include "equipment/eqdevice.h"
