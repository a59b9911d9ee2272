// The wavelet setting of a wavelet-domain program (decomposition level,
// filtering method, filter bank, filter definition file) and where its
// filter definition file is found.
//
// A bare file name (no '/'), such as the default "filter.dat" or what a
// signature file stores, is looked for in the working folder and then in the
// folder of the running program, where the build and `cmake --install` put
// the toolkit's filter.dat. A name with a folder is used as it is.
#pragma once

#include <cstdio>
#include <string>

// The start values are the wavelet tools' "unset" ones: a signature header
// field fills a parameter only while it still holds them.
struct wavelet_setting {
    int level = 0;            // decomposition level (-l)
    int method = -1;          // wavelet filtering method (-e); negative: unset
    int filter = 0;           // filter number, a bank of the file counted from 0 (-f)
    std::string filter_file;  // filter definition file (-F); empty: "filter.dat"
};

// Copies the four setting fields between a wavelet_setting and a signature
// record that holds them under the same names (KISG, XASG, ZHSG, XESG ...),
// in either direction: options into the record before its header is read
// (a field is stored only while unset), the record's setting out after.
template <class From, class To>
void copy_setting_fields(const From& from, To& to)
{
    to.level = from.level;
    to.method = from.method;
    to.filter = from.filter;
    to.filter_file = from.filter_file;
}

// The setting that a signature record holds.
template <class Params>
wavelet_setting setting_of(const Params& p)
{
    wavelet_setting w;
    copy_setting_fields(p, w);
    return w;
}

// Folder of the running executable, without a trailing '/'; empty when the
// system does not tell.
std::string program_folder();

// The path to open for a filter definition file name (empty: "filter.dat"):
// a bare name missing from the working folder is taken from beside the
// program; when it is in neither place the run ends with a message naming
// both and -F (status 1).
std::string locate_filter_file(const std::string& name);

// Refuses a wavelet filtering method other than 0, 2 and 4, the kernel pairs
// that invert each other ("wavelet filtering method %d out of range"): the
// odd methods decompose with synthesis kernels and 6 or more runs no kernel.
void check_filtering_method(int method);

// init_dwt for a width x height image with the setting, its level as the
// number of levels; the filter definition file is located first
// (locate_filter_file), and the run's output (out, named out_name) is
// refused when it is that file (check_output), before the file is read. A
// failed set-up (the library has printed why) ends the run with status 1.
void init_wavelet_transform(int width, int height, const wavelet_setting& setting,
                            std::FILE* out, const char* out_name);
