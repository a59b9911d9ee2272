#include "startup.h"

#include <fcntl.h>
#include <sys/stat.h>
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

void reopen_output(std::FILE*& out, const char* name, const char* mode)
{
    check_file_name(name);
    // O_CREAT without O_TRUNC: what fopen's "w" does, less the emptying.
    const int fd = ::open(name, O_WRONLY | O_CREAT, 0666);
    std::FILE* next = fd >= 0 ? fdopen(fd, mode) : nullptr;
    if (!next) {
        if (fd >= 0)
            ::close(fd);
        fail("unable to open output file %s\n", name);
    }
    if (out && out != stdin && out != stdout)
        std::fclose(out);
    out = next;
}

namespace {

bool same_file(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The input's file status; false when it has none (not given, or a name
// that does not exist yet).
bool input_status(const named_input& in, struct stat& st)
{
    if (in.file)
        return fstat(fileno(in.file), &st) == 0;
    return in.name && stat(in.name, &st) == 0;
}

// The output's file status, when it is a regular file other than standard
// output.
bool regular_output(std::FILE* out, struct stat& st)
{
    return out && out != stdout && fstat(fileno(out), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

void check_output(std::FILE* out, const char* out_name, std::initializer_list<named_input> inputs)
{
    struct stat os;
    if (!regular_output(out, os))
        return;
    for (const named_input& in : inputs) {
        struct stat is;
        if (input_status(in, is) && same_file(os, is))
            fail("output file %s is also the %s file %s\n", out_name, in.what,
                 in.name ? in.name : "(stdin)");
    }
}

void begin_output(std::FILE* out, const char* out_name)
{
    struct stat os;
    if (regular_output(out, os) && ftruncate(fileno(out), 0) != 0)
        fail("unable to open output file %s\n", out_name);
}
