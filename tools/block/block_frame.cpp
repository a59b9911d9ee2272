// The shared run of the block-domain tools (see block_frame.h).
#include "block_frame.h"

#include <unistd.h>

#include "binary_stdio.h"
#include "diag.h"
#include "startup.h"

namespace {

void apply_option(block_run& run, const block_tool& tool, int opt, const char* arg,
                  const block_option& own_option)
{
    switch (opt) {
    case 'o':
        reopen_output(run.out, arg, "wb");
        run.out_name = arg;
        break;
    case 's':
        run.signature = open_signature(arg, sig_mode::binary);
        break;
    case 'v':
        run.verbosity = verbosity_arg(arg);
        break;
    // The letters h and ? reach the usage text before the handler is asked, so a method cannot
    // claim them. The handler is tested for being empty first, because calling an empty
    // std::function throws.
    default:  // the method's letters; -h, -?, unknown letters, missing arguments
        if (opt == 'h' || opt == '?' || !own_option || !own_option(run, opt, arg))
            option_usage_exit(tool.usage, opt);
    }
}

}  // namespace

block_run start_block_tool(int argc, char** argv, const block_tool& tool,
                           const block_option& own_option)
{
    set_program_name(argv[0]);
    image_program_init(&argc, argv);
    binary_stdio();

    block_run run;
    run.samples = tool.samples;
    int opt;
    while ((opt = next_option(argc, argv, tool.optstring)) != -1)
        apply_option(run, tool, opt, optarg, own_option);
    if (const char* name = single_operand(argc, argv, tool.usage)) {
        run.in = open_image_file(name, "input", false);
        run.in_name = name;
    }
    // Checked only after the option loop and the operand, since -o may come before -s and all
    // three names must be final.
    check_output(run.out, run.out_name.c_str(),
                 {{run.in, run.in_name.c_str(), "input"},
                  {run.signature.file, run.signature.name.c_str(), "signature"}});

    if (!run.signature)
        fail("signature file not specified, use -s file option\n");
    // Set after the options, because -s assigns the whole signature record and would overwrite an
    // earlier limit; expect_magic comes next.
    run.signature.magic_line = tool.magic_line;
    expect_magic(run.signature, tool.magic);
    return run;
}

gray_image read_block_image(block_run& run,
                            const std::function<void(const pgm_header&)>& check_header)
{
    // The sizes are tested on the header, before any row is read.
    const pgm_header h = read_pgm_header(run.in, run.in_name.c_str());
    check_sample_depth(h, run.samples, "input", run.in_name.c_str());
    check_header(h);
    gray_image img = read_gray_rows(run.in, h);
    if (run.in != stdin)
        std::fclose(run.in);
    // Leaves no closed handle behind; a run can therefore read its image only once.
    run.in = nullptr;
    return img;
}

void check_block_grid(const pgm_header& h, int side)
{
    // side must not be 0, as the remainder would be undefined. With side 8, a width of 100 leaves
    // 4 and is refused, while 96 passes.
    if (h.cols % side != 0)
        fail("image width %d not a multiple of %d\n", h.cols, side);
    if (h.rows % side != 0)
        fail("image height %d not a multiple of %d\n", h.rows, side);
}

void begin_output(const block_run& run)
{
    // The two-argument overload from startup.h, so this is not recursion.
    begin_output(run.out, run.out_name.c_str());
}

int finish_block_tool(block_run& run)
{
    close_output(run.out, run.out_name.c_str());
    // Nothing may be written through the run after this point.
    run.out = nullptr;
    run.signature.close();
    return 0;
}
