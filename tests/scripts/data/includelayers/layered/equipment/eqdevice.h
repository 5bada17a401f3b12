#pragma once

#include "providers/db/dpstore.h"
