// The program tests' kit: running built programs (tool_run.h), PGM files
// (pgm_bytes.h), signature and watermark files (sig_files.h), table-driven
// runs and refusals with scratch files (tool_cases.h), texts line by line
// (texts.h), Netpbm's tools as attacks and oracles (shell_runs.h) and
// fixtures made with the built programs (fixtures.h).
#pragma once

#include "capture.h"
#include "fixtures.h"
#include "pgm_bytes.h"
#include "shell_runs.h"
#include "sig_files.h"
#include "texts.h"
#include "tool_cases.h"
#include "tool_run.h"
