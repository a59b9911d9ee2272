#include "startup.h"

#include <unistd.h>

std::FILE* open_named(const char* name, const char* what, const char* mode)
{
    check_file_name(name);
    std::FILE* f = std::fopen(name, mode);
    if (!f)
        fail("unable to open %s file %s\n", what, name);
    return f;
}

const char* single_operand(int argc, char** argv, usage_text usage)
{
    if (argc - optind > 1)
        usage_exit(usage, 1);
    if (optind < argc && argv[optind][0] != '-')
        return argv[optind];
    return nullptr;
}
