// Tool support library: the routines most programs share.
#pragma once

#include "binary_stdio.h"
#include "bits.h"
#include "diag.h"
#include "imatrix.h"
#include "pos_set.h"
#include "rng.h"
#include "sort.h"
#include "startup.h"
#include "statistic.h"
