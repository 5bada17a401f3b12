#include "providers/comm/modbusframe.h"

  #  include <visual/visbase.h>
