// The wavelet setting of a wavelet-domain program (decomposition level,
// filtering method, filter bank, filter definition file) and where its
// filter definition file is found.
//
// A bare file name (no '/'), such as the default "filter.dat" or what a
// signature file stores, is looked for in the working folder and then in the
// folder of the running program, where the build and `cmake --install` put
// the toolkit's filter.dat. A name with a folder is used as it is.
#pragma once

#include <string>

// The start values are the wavelet tools' "unset" ones: a signature header
// field fills a parameter only while it still holds them.
struct wavelet_setting {
    int level = 0;            // decomposition level (-l)
    int method = -1;          // wavelet filtering method (-e); negative: unset
    int filter = 0;           // filter number, a bank of the file counted from 0 (-f)
    std::string filter_file;  // filter definition file (-F); empty: "filter.dat"
};

// Folder of the running executable, without a trailing '/'; empty when the
// system does not tell.
std::string program_folder();

// The path to open for a filter definition file name (empty: "filter.dat"):
// a bare name missing from the working folder is taken from beside the
// program; when it is in neither place the run ends with a message naming
// both and -F (status 1).
std::string locate_filter_file(const std::string& name);
