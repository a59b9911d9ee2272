// Filter definition file lookup (see wavelet_setting.h).
#include "wavelet_setting.h"

#include <climits>
#include <unistd.h>

#include "diag.h"
#include "startup.h"
#include "wavelet.h"

namespace {

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

}  // namespace

std::string program_folder()
{
    char path[PATH_MAX];
    // readlink adds no terminating zero, so the string below is built from the returned count n.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    const std::string exe(path, static_cast<std::size_t>(n));
    const std::size_t slash = exe.rfind('/');
    if (slash == std::string::npos)
        return {};
    // "/usr/bin/tool" gives "/usr/bin"; for "/tool" the slash is at 0 and substr would give an
    // empty string, which callers read as folder unknown.
    return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

std::string locate_filter_file(const std::string& name)
{
    const std::string file = name.empty() ? std::string(default_filter_file) : name;
    // A name with a folder is returned without testing that it exists; a bare name in the working
    // folder wins over one beside the program.
    if (file.find('/') != std::string::npos || exists(file))
        return file;
    const std::string folder = program_folder();
    if (!folder.empty()) {
        const std::string beside = folder == "/" ? "/" + file : folder + "/" + file;
        if (exists(beside))
            return beside;
    }
    // Relies on fail not returning, as no value follows on this path.
    fail("filter definition file %s found neither in the working folder nor beside the program "
         "in %s, use -F file option\n",
         file.c_str(), folder.empty() ? "(unknown folder)" : folder.c_str());
}

void check_filtering_method(int method)
{
    // The unset value -1 is refused too, so a method must have been chosen before this call.
    if (method != 0 && method != 2 && method != 4)
        fail("wavelet filtering method %d out of range\n", method);
}

void init_wavelet_transform(int width, int height, const wavelet_setting& setting,
                            std::FILE* out, const char* out_name)
{
    // Resolved once, so the output check and init_dwt get the same path.
    const std::string file = locate_filter_file(setting.filter_file);
    check_output(out, out_name, {{nullptr, file.c_str(), "filter definition"}});
    if (init_dwt(width, height, file.c_str(), setting.filter, setting.level, setting.method) < 0)
        fail("wavelet transform not set up (filter definition file %s, filter number %d)\n",
             file.c_str(), setting.filter);
}
