// The upper room: it may use the lower one.
#pragma once

#include "low/low.h"
