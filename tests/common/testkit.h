// The program tests' kit: running built programs (tool_run.h), PGM files
// (pgm_bytes.h), signature and watermark files (sig_files.h) and table-driven
// runs and refusals with scratch files (tool_cases.h).
#pragma once

#include "pgm_bytes.h"
#include "sig_files.h"
#include "capture.h"
#include "tool_cases.h"
#include "tool_run.h"
