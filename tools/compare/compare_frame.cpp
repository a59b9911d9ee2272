// The shared run of the comparators (see compare_frame.h).
#include "compare_frame.h"

#include <unistd.h>

#include "binary_stdio.h"
#include "diag.h"
#include "startup.h"

namespace {

const char* const value_comparator_lines[] = {
    "usage: %s [-h] [-C] [-o file] [-v n] -s file file\n\n",
    "\t-C\t\toutput correlation only\n",
    "\t-h\t\tprint usage\n",
    "\t-o file\t\toutput file\n",
    "\t-v n\t\tverbosity level\n",
    "\t-s file\t\toriginal signature file\n",
};

const char* const bit_comparator_lines[] = {
    "usage: %s [-h] [-C] [-o file] [-v n] -s file file\n\n",
    "\t-C\t\toutput correlation only\n",
    "\t-h\t\tprint usage\n",
    "\t-o file\t\toutput file\n",
    "\t-s file\t\toriginal signature file\n",
    "\t-v n\t\tverbosity level\n",
};

void open_output(compare_run& run, const char* name)
{
    reopen_output(run.out, name, "w");  // a repeated -o: the last file named wins
    run.out_name = name;
}

// The operand, or standard input when there is none.
void open_watermark(compare_run& run, const comparator& c, const char* name)
{
    if (name) {
        std::FILE* f = open_named(name, "input", c.mode == sig_mode::binary ? "rb" : "r");
        run.watermark = adopt_stream(f, name);
    } else {
        run.watermark = adopt_stream(stdin, "(stdin)");
    }
    // Set after adopt_stream, whose result replaces the whole record.
    run.watermark.invalid_fmt = c.watermark_invalid;
}

}  // namespace

// constinit makes the compiler insist on constant initialisation, so these objects are ready
// before any dynamic initialiser in another file could read them.
constinit const usage_text value_comparator_usage = value_comparator_lines;
constinit const usage_text bit_comparator_usage = bit_comparator_lines;

constinit const comparator packed_bit_comparator = {
    .optstring = "h?Co:s:v:",
    .usage = bit_comparator_lines,
    .mode = sig_mode::binary,
    .uses_signature = true,
    .signature_invalid = "invalid signature file %s\n",
    .watermark_invalid = "invalid watermark file %s\n",
};

void comparator_usage(const comparator& c, int status) { usage_exit(c.usage, status); }

compare_run start_comparator(int argc, char** argv, const comparator& c)
{
    set_program_name(argv[0]);
    // The mode is switched before the options are read, because whether an operand replaces
    // standard input is known only after them, and no byte may be read first.
    if (c.mode == sig_mode::binary)
        binary_stdin();  // the watermark's packed bytes may arrive there
    compare_run run;
    int opt;
    while ((opt = next_option(argc, argv, c.optstring)) != -1) {
        switch (opt) {
        case 'C':
            run.correlation_only = true;
            break;
        case 'o':
            open_output(run, optarg);
            break;
        case 's':
            if (c.uses_signature) {
                run.signature = open_signature(optarg, c.mode);
                run.signature.invalid_fmt = c.signature_invalid;
            }
            break;
        case 'v':
            run.verbosity = verbosity_arg(optarg);
            break;
        default:  // -h, -? (status 0); unknown letters, missing arguments (status 1)
            // comparator_usage does not return, so no break is needed.
            comparator_usage(c, usage_requested(opt) ? 0 : 1);
        }
    }
    // The operand can be looked up only once next_option has returned -1 and the options are
    // consumed.
    open_watermark(run, c, single_operand(argc, argv, c.usage));
    // Runs before begin_output can empty an -o file that is also an input. The signature entry may
    // still be empty here, as a missing -s is refused only below.
    check_output(run.out, run.out_name.c_str(),
                 {{run.watermark.file, run.watermark.name.c_str(), "input"},
                  {run.signature.file, run.signature.name.c_str(), "signature"}});
    if (c.uses_signature && !run.signature)
        fail("original signature file not specified, use -s file option\n");
    return run;
}

void begin_output(const compare_run& run)
{
    // Two arguments select the overload from startup.h, so this is not a recursive call.
    begin_output(run.out, run.out_name.c_str());
}

int finish_comparator(compare_run& run)
{
    // The output is closed first, so a failed write ends the run with status 1 before 0 can be
    // returned. Clearing run.out then leaves no pointer to the closed stream.
    close_output(run.out, run.out_name.c_str());
    run.out = nullptr;
    run.signature.close();
    run.watermark.close();
    return 0;
}
