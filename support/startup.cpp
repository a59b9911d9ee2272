#include "startup.h"

#include <cerrno>
#include <string>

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
    // optind is valid only after the option loop has finished; argc 5 with optind 3 leaves two
    // operands and ends the run.
    if (argc - optind > 1)
        usage_exit(usage, 1);
    if (optind < argc && argv[optind][0] != '-')
        return argv[optind];
    return nullptr;
}

namespace {

// The -o file that this run created (nothing existed under its name), by
// name and file identity.
struct created_output {
    std::string name;
    dev_t dev = 0;
    ino_t ino = 0;
};
created_output created;

// Opens name for writing without emptying it; `made` tells whether this
// open created the file.
int open_output_fd(const char* name, bool& made)
{
    int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL, 0666);
    made = fd >= 0;
    if (fd < 0 && errno == EEXIST)
        fd = ::open(name, O_WRONLY | O_CREAT, 0666);
    return fd;
}

}  // namespace

void reopen_output(std::FILE*& out, const char* name, const char* mode)
{
    check_file_name(name);
    // O_CREAT without O_TRUNC: what fopen's "w" does, less the emptying.
    bool made = false;
    const int fd = open_output_fd(name, made);
    std::FILE* next = fd >= 0 ? fdopen(fd, mode) : nullptr;
    if (!next) {
        if (fd >= 0)
            ::close(fd);
        fail("unable to open output file %s\n", name);
    }
    struct stat st;
    if (made && fstat(fd, &st) == 0)
        created = {name, st.st_dev, st.st_ino};
    if (out && out != stdin && out != stdout)
        std::fclose(out);
    out = next;
}

namespace {

bool same_file(const struct stat& a, const struct stat& b)
{
    // Inode numbers are unique only within a device, so both must match. This also recognises
    // links and different spellings of one path.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The input's file status; false when it has none (not given, or a name
// that does not exist yet).
bool input_status(const named_input& in, struct stat& st)
{
    if (in.file)
        return fstat(fileno(in.file), &st) == 0;
    // A missing name makes stat fail; the output exists by now, so such an input cannot be the
    // same file.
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
        if (!input_status(in, is) || !same_file(os, is))
            continue;
        // A file this run created can only clash with an input located after
        // the options (the filter file found in the working folder): it is
        // removed, lest it stand there empty in later runs.
        if (os.st_dev == created.dev && os.st_ino == created.ino && !created.name.empty())
            ::unlink(created.name.c_str());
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
