// The lower room, reaching up: the include the check must report.
#pragma once

#include "high/high.h"
