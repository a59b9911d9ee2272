// Tool support library: the routines most programs share.
#pragma once

#include "diag.h"
