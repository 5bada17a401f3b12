#include "users/visuserpanel.h"

#include "admin/visaepanel.h"
#include "users/dpuserstore.h"
#include "../app/visualproject.h"
