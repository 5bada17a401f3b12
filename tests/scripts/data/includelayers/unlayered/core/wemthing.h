#pragma once

#include "app/wemuser.h"
