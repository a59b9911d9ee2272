// Fixtures made with the built programs: a marked image, a program copied
// away from its filter.dat.
#pragma once

#include <string>

#include "tool_run.h"

// A copy of built program `name` in the folder (without filter.dat beside
// it); returns its path.
std::string copy_program(const std::string& name, const scratch_dir& dir);

// camera.pgm marked by ki_embed with a KISG signature of 1000 values from
// "ki_sig_gen -S 7" (the default bank and method), both written into the
// folder (camera.kisg, camera_marked.pgm); returns the marked file's path.
std::string marked_camera(const scratch_dir& dir);
