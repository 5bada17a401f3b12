#include "users/visuserpanel.h"

#include "admin/visaepanel.h"
#include "app/visualproject.h"
