#pragma once

#include "users/visuserpanel.h"
