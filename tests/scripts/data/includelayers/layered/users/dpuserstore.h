#pragma once

#include "core/wemthing.h"
