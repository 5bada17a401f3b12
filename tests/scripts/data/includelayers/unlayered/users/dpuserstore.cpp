#include "users/dpuserstore.h"

#include "../admin/visaepanel.h"
#include "../users/../core/wemcore.h"
#include "../../outside/thing.h"
#include "dpuserbeside.h"
