#pragma once

#include "core/wemuser.h"
