// The -o file of every program family that takes one: never any file the run
// reads (the filter definition file as located included), under any spelling
// of its path; left byte for byte as it was by a refused run; and, in a
// well-formed run, holding exactly what the run writes on standard output,
// whatever it held before.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <sys/wait.h>

#include "testkit.h"

namespace {

namespace fs = std::filesystem;

// ---- a chain through every method, made by the programs themselves ---------

// One run of the chain in the scratch folder (its working folder, so names
// are relative); its standard output becomes the file `keep` for the runs
// after it.
struct chain_run {
    std::string what;
    std::string program;
    std::vector<std::string> args;
    std::string keep = "";
};

// "<m>.sig" from "<m>_sig_gen -S 1", "<m>.pgm" marked, "<m>.wm" extracted,
// then compared; the WG, CX and CV watermark files, which no program writes,
// are made by the test (value_watermarks).
const std::vector<chain_run> chain = {
    {"ki_sig_gen", "ki_sig_gen", {"-S", "1", "-n", "100"}, "ki.sig"},
    {"xa_sig_gen", "xa_sig_gen", {"-S", "1", "-n", "100"}, "xa.sig"},
    {"zh_sig_gen", "zh_sig_gen", {"-S", "1", "-n", "100"}, "zh.sig"},
    {"dg_sig_gen", "dg_sig_gen", {"-S", "1", "-n", "100"}, "dg.sig"},
    {"wg_sig_gen", "wg_sig_gen", {"-S", "1", "-n", "50"}, "wg.sig"},
    {"cx_sig_gen", "cx_sig_gen", {"-S", "1", "-n", "50"}, "cx.sig"},
    {"cv_sig_gen", "cv_sig_gen", {"-s", "1", "-n", "50"}, "cv.sig"},
    {"xe_sig_gen", "xe_sig_gen", {"-S", "1", "bits"}, "xe.sig"},
    {"kc_sig_gen", "kc_sig_gen", {"-S", "1", "bits"}, "kc.sig"},
    {"br_sig_gen", "br_sig_gen", {"-S", "1", "bits"}, "br.sig"},
    {"fr2_sig_gen", "fr2_sig_gen", {"-S", "1", "bits"}, "fr2.sig"},
    {"ki_sig_gen_takeover", "ki_sig_gen", {"-S", "2", "-s", "ki.sig"}},
    {"ki_embed", "ki_embed", {"-s", "ki.sig", "host.pgm"}, "ki.pgm"},
    {"xa_embed", "xa_embed", {"-s", "xa.sig", "host.pgm"}, "xa.pgm"},
    {"zh_embed", "zh_embed", {"-s", "zh.sig", "host.pgm"}, "zh.pgm"},
    {"dg_embed", "dg_embed", {"-s", "dg.sig", "host.pgm"}, "dg.pgm"},
    {"xe_embed", "xe_embed", {"-s", "xe.sig", "host.pgm"}, "xe.pgm"},
    {"kc_embed", "kc_embed", {"-s", "kc.sig", "host.pgm"}, "kc.pgm"},
    {"br_embed", "br_embed", {"-s", "br.sig", "host.pgm"}, "br.pgm"},
    {"fr2_embed", "fr2_embed", {"-s", "fr2.sig", "host.pgm"}, "fr2.pgm"},
    {"ki_extract", "ki_extract", {"-s", "ki.sig", "-i", "host.pgm", "ki.pgm"}, "ki.wm"},
    {"xa_extract", "xa_extract", {"-s", "xa.sig", "-i", "host.pgm", "xa.pgm"}, "xa.wm"},
    {"zh_extract", "zh_extract", {"-s", "zh.sig", "-i", "host.pgm", "zh.pgm"}, "zh.wm"},
    {"dg_extract", "dg_extract", {"-s", "dg.sig", "dg.pgm"}, "dg.wm"},
    {"xe_extract", "xe_extract", {"-s", "xe.sig", "xe.pgm"}, "xe.wm"},
    {"kc_extract", "kc_extract", {"-s", "kc.sig", "kc.pgm"}, "kc.wm"},
    {"br_extract", "br_extract", {"-s", "br.sig", "br.pgm"}, "br.wm"},
    {"fr2_extract", "fr2_extract", {"-s", "fr2.sig", "fr2.pgm"}, "fr2.wm"},
    {"ki_compare", "ki_compare", {"-s", "ki.sig", "ki.wm"}},
    {"xa_compare", "xa_compare", {"-s", "xa.sig", "xa.wm"}},
    {"zh_compare", "zh_compare", {"-C", "-s", "zh.sig", "zh.wm"}},
    {"dg_compare", "dg_compare", {"dg.wm"}},
    {"wg_compare", "wg_compare", {"-s", "wg.sig", "wg.wm"}},
    {"cx_compare", "cx_compare", {"-s", "cx.sig", "cx.wm"}},
    {"cv_compare", "cv_compare", {"-s", "cv.sig", "cv.wm"}},
    {"xe_compare", "xe_compare", {"-s", "xe.sig", "xe.wm"}},
    {"kc_compare", "kc_compare", {"-s", "kc.sig", "kc.wm"}},
    {"br_compare", "br_compare", {"-s", "br.sig", "br.wm"}},
    {"fr2_compare", "fr2_compare", {"-s", "fr2.sig", "fr2.wm"}},
    {"pixel_diff", "pixel_diff", {"-i", "host.pgm", "ki.pgm"}},
    {"pixel_diff_measures", "pixel_diff", {"-P", "-i", "host.pgm", "ki.pgm"}},
    {"wavelet_diff", "wavelet_diff", {"-i", "host.pgm", "ki.pgm"}},
    {"wavelet_diff_band_measures", "wavelet_diff", {"-P", "-q", "-i", "host.pgm", "ki.pgm"}},
    {"dct_diff", "dct_diff", {"-i", "host.pgm", "kc.pgm"}},
    {"block_dct_diff", "block_dct_diff", {"-i", "host.pgm", "kc.pgm"}},
    {"block_dct_diff_measures", "block_dct_diff", {"-P", "-i", "host.pgm", "kc.pgm"}},
};

// The value lines of a WGSG, CXSG or CVSG file of 50 values (its last 50
// lines) as the watermark file of its comparator.
std::string value_watermark(const std::string& signature, const std::string& magic, int count = 50)
{
    const std::vector<std::string> lines = lines_of(signature);
    const std::vector<std::string> values(lines.end() - 50, lines.end() - 50 + count);
    return kiwm(count, joined(values), magic);
}

const std::vector<std::pair<std::string, std::string>> value_methods = {
    {"wg", "WGWM"}, {"cx", "CXWM"}, {"cv", "CVWM"}};

class output_file : public ::testing::Test {
protected:
    // The chain, run once: its files in `made`, each run's result in `results`.
    static void SetUpTestSuite()
    {
        made = std::make_unique<scratch_dir>();
        write_file(made->file("host.pgm"), read_file(data_path("images/camera.pgm")));
        write_file(made->file("filter.dat"), read_file(tool_path("filter.dat")));
        write_file(made->file("bits"), "watermark bits!");  // 120 bits, FR2 takes 100
        results.clear();
        for (const chain_run& c : chain) {
            const tool_result r = run_tool(c.program, c.args, "", made->path());
            ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
            if (!c.keep.empty())
                write_file(made->file(c.keep), r.out);
            if (c.what == "cv_sig_gen")  // the three value signatures are made
                for (const auto& [m, magic] : value_methods)
                    write_file(made->file(m + ".wm"),
                               value_watermark(read_file(made->file(m + ".sig")), magic));
            results.push_back(r);
        }
    }
    static void TearDownTestSuite() { made.reset(); }

    // A fresh folder holding a copy of every file of the chain.
    static void copy_chain_files(const scratch_dir& to)
    {
        for (const fs::directory_entry& e : fs::directory_iterator(made->path()))
            fs::copy_file(e.path(), fs::path(to.path()) / e.path().filename());
    }

    static std::unique_ptr<scratch_dir> made;
    static std::vector<tool_result> results;
};

std::unique_ptr<scratch_dir> output_file::made;
std::vector<tool_result> output_file::results;

// ---- a well-formed run writes its bytes over whatever the file held ---------

TEST_F(output_file, well_formed_run_replaces_what_the_file_held)
{
    scratch_dir dir;
    copy_chain_files(dir);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const chain_run& c = chain[i];
        SCOPED_TRACE(c.what);
        // longer than any output of the chain, so that a file not emptied shows
        write_file(dir.file("over.out"), std::string(2000000, 'x'));
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), {"-o", "over.out"});
        const tool_result r = run_tool(c.program, args, "", dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, results[i].err);
        EXPECT_TRUE(read_file(dir.file("over.out")) == results[i].out);
    }
}

// ---- the output is never a file the run reads -------------------------------

// "-o" is given the name of `kept`, a file the run reads, under each spelling
// of its path; the refusal names the input as the run knows it (`known_as`:
// as given, or as the filter definition file was located).
struct read_file_case {
    std::string what;
    std::string program;
    std::vector<std::string> args;  // "-o <spelling>" goes first
    std::string kept;
    std::string kind;      // "input", "signature", "original image", "filter definition"
    std::string known_as = "";  // empty: `kept`
};

void PrintTo(const read_file_case& c, std::ostream* os) { *os << c.what; }

// Signatures naming another filter file than the default, and none (the
// default then: filter.dat in the working folder, else beside the program).
std::string with_filter_line(const std::string& signature, const std::string& name)
{
    const std::string from = "\nfilter.dat\n";
    const std::size_t at = signature.find(from);
    return signature.substr(0, at) + "\n" + name + "\n" + signature.substr(at + from.size());
}

const std::vector<read_file_case> read_file_cases = {
    // wavelet tools: the image, the original, the signature, and the filter
    // definition file that -F names, that the header names, or the default
    {"ki_embed_input", "ki_embed", {"-s", "ki.sig", "host.pgm"}, "host.pgm", "input"},
    {"ki_embed_signature", "ki_embed", {"-s", "ki.sig", "host.pgm"}, "ki.sig", "signature"},
    {"ki_extract_original", "ki_extract", {"-s", "ki.sig", "-i", "host.pgm", "ki.pgm"}, "host.pgm",
     "original image"},
    {"xe_extract_signature", "xe_extract", {"-s", "xe.sig", "xe.pgm"}, "xe.sig", "signature"},
    {"ki_embed_named_filter", "ki_embed", {"-F", "bank.dat", "-s", "ki.sig", "host.pgm"}, "bank.dat",
     "filter definition"},
    {"ki_embed_header_filter", "ki_embed", {"-s", "bank_ki.sig", "host.pgm"}, "bank.dat",
     "filter definition"},
    {"ki_embed_default_filter", "ki_embed", {"-s", "nofilter_ki.sig", "host.pgm"}, "filter.dat",
     "filter definition"},
    {"ki_extract_header_filter", "ki_extract", {"-s", "ki.sig", "-i", "host.pgm", "ki.pgm"},
     "filter.dat", "filter definition"},
    {"xa_embed_header_filter", "xa_embed", {"-s", "xa.sig", "host.pgm"}, "filter.dat",
     "filter definition"},
    {"xa_extract_header_filter", "xa_extract", {"-s", "xa.sig", "-i", "host.pgm", "xa.pgm"},
     "filter.dat", "filter definition"},
    {"zh_embed_header_filter", "zh_embed", {"-s", "zh.sig", "host.pgm"}, "filter.dat",
     "filter definition"},
    {"zh_extract_header_filter", "zh_extract", {"-s", "zh.sig", "-i", "host.pgm", "zh.pgm"},
     "filter.dat", "filter definition"},
    {"dg_embed_header_filter", "dg_embed", {"-s", "dg.sig", "host.pgm"}, "filter.dat",
     "filter definition"},
    {"dg_extract_header_filter", "dg_extract", {"-s", "dg.sig", "dg.pgm"}, "filter.dat",
     "filter definition"},
    {"xe_embed_header_filter", "xe_embed", {"-s", "xe.sig", "host.pgm"}, "filter.dat",
     "filter definition"},
    {"xe_extract_header_filter", "xe_extract", {"-s", "xe.sig", "xe.pgm"}, "filter.dat",
     "filter definition"},
    // difference tools: both images; wavelet_diff's filter file, named or default
    {"pixel_diff_input", "pixel_diff", {"-i", "host.pgm", "ki.pgm"}, "ki.pgm", "input"},
    {"pixel_diff_original", "pixel_diff", {"-i", "host.pgm", "ki.pgm"}, "host.pgm",
     "original image"},
    {"dct_diff_input", "dct_diff", {"-i", "host.pgm", "kc.pgm"}, "kc.pgm", "input"},
    {"dct_diff_original", "dct_diff", {"-i", "host.pgm", "kc.pgm"}, "host.pgm", "original image"},
    {"block_dct_diff_input", "block_dct_diff", {"-i", "host.pgm", "kc.pgm"}, "kc.pgm", "input"},
    {"block_dct_diff_original", "block_dct_diff", {"-i", "host.pgm", "kc.pgm"}, "host.pgm",
     "original image"},
    {"wavelet_diff_input", "wavelet_diff", {"-i", "host.pgm", "ki.pgm"}, "ki.pgm", "input"},
    {"wavelet_diff_original", "wavelet_diff", {"-i", "host.pgm", "ki.pgm"}, "host.pgm",
     "original image"},
    {"wavelet_diff_default_filter", "wavelet_diff", {"-i", "host.pgm", "ki.pgm"}, "filter.dat",
     "filter definition"},
    {"wavelet_diff_named_filter", "wavelet_diff", {"-F", "bank.dat", "-i", "host.pgm", "ki.pgm"},
     "bank.dat", "filter definition"},
    // comparators: the signature and the watermark file
    {"ki_compare_signature", "ki_compare", {"-s", "ki.sig", "ki.wm"}, "ki.sig", "signature"},
    {"ki_compare_watermark", "ki_compare", {"-s", "ki.sig", "ki.wm"}, "ki.wm", "input"},
    {"fr2_compare_signature", "fr2_compare", {"-s", "fr2.sig", "fr2.wm"}, "fr2.sig", "signature"},
    {"dg_compare_watermark", "dg_compare", {"dg.wm"}, "dg.wm", "input"},
    // block tools: the signature and the image
    {"kc_embed_signature", "kc_embed", {"-s", "kc.sig", "host.pgm"}, "kc.sig", "signature"},
    {"br_embed_input", "br_embed", {"-s", "br.sig", "host.pgm"}, "host.pgm", "input"},
    {"fr2_extract_input", "fr2_extract", {"-s", "fr2.sig", "fr2.pgm"}, "fr2.pgm", "input"},
    {"br_extract_signature", "br_extract", {"-s", "br.sig", "br.pgm"}, "br.sig", "signature"},
    // generators: the take-over file and the bit input
    {"ki_sig_gen_takeover", "ki_sig_gen", {"-s", "ki.sig"}, "ki.sig", "signature"},
    {"kc_sig_gen_bits", "kc_sig_gen", {"bits"}, "bits", "input"},
    {"br_sig_gen_takeover", "br_sig_gen", {"-s", "br.sig", "bits"}, "br.sig", "signature"},
};

// How "-o" names the file: as the run names it, through "./", through a
// symbolic link, through a hard link.
struct spelling {
    const char* what;
    std::string (*make)(const scratch_dir& dir, const std::string& name);
};

const spelling spellings[] = {
    {"as named", [](const scratch_dir&, const std::string& name) { return name; }},
    {"./", [](const scratch_dir&, const std::string& name) { return "./" + name; }},
    {"symbolic link",
     [](const scratch_dir& dir, const std::string& name) {
         fs::create_symlink(name, dir.file("alias"));
         return std::string("alias");
     }},
    {"hard link",
     [](const scratch_dir& dir, const std::string& name) {
         fs::create_hard_link(dir.file(name), dir.file("twin"));
         return std::string("twin");
     }},
};

class output_file_read : public output_file,
                         public ::testing::WithParamInterface<read_file_case> {};

TEST_P(output_file_read, is_refused_and_the_file_kept)
{
    const read_file_case& c = GetParam();
    for (const spelling& s : spellings) {
        SCOPED_TRACE(s.what);
        scratch_dir dir;
        copy_chain_files(dir);
        write_file(dir.file("bank.dat"), read_file(dir.file("filter.dat")));
        write_file(dir.file("bank_ki.sig"), with_filter_line(read_file(dir.file("ki.sig")), "bank.dat"));
        write_file(dir.file("nofilter_ki.sig"), with_filter_line(read_file(dir.file("ki.sig")), ""));
        const std::string before = read_file(dir.file(c.kept));
        const std::string out = s.make(dir, c.kept);
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), {"-o", out});
        const tool_result r = run_tool(c.program, args, "", dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.program + ": output file " + out + " is also the " + c.kind + " file " +
                             (c.known_as.empty() ? c.kept : c.known_as) + "\n");
        EXPECT_TRUE(read_file(dir.file(c.kept)) == before);
    }
}

INSTANTIATE_TEST_SUITE_P(output_file, output_file_read, ::testing::ValuesIn(read_file_cases),
                         case_name{});

// The default filter definition file found beside the program (none in the
// working folder): a copy of the programs with a filter.dat of their own.
TEST_F(output_file, filter_file_beside_the_program_is_kept)
{
    scratch_dir dir;
    copy_chain_files(dir);
    fs::create_directory(dir.file("bin"));
    fs::create_directory(dir.file("work"));
    const std::string filter = read_file(tool_path("filter.dat"));
    write_file(dir.file("bin/filter.dat"), filter);
    const std::string folder = fs::canonical(dir.file("bin")).string();
    const std::vector<std::pair<std::string, std::string>> runs = {
        {"ki_embed", "-s ../ki.sig ../host.pgm"}, {"wavelet_diff", "-i ../host.pgm ../ki.pgm"}};
    for (const auto& [program, args] : runs) {
        SCOPED_TRACE(program);
        fs::copy_file(tool_path(program), dir.file("bin/" + program));
        const int status = run_shell("cd " + dir.file("work") + " && ../bin/" + program +
                                     " -o ../bin/filter.dat " + args + " 2> ../err");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << read_file(dir.file("err"));
        EXPECT_EQ(read_file(dir.file("err")),
                  "../bin/" + program + ": output file ../bin/filter.dat is also the filter " +
                      "definition file " + folder + "/filter.dat\n");
        EXPECT_TRUE(read_file(dir.file("bin/filter.dat")) == filter);

        // -o filter.dat in a folder without one: the new empty file would be
        // the filter file found first; the refused run removes it, so that it
        // cannot hide the default in later runs.
        const int again = run_shell("cd " + dir.file("work") + " && ../bin/" + program +
                                    " -o filter.dat " + args + " 2> ../err");
        EXPECT_TRUE(WIFEXITED(again) && WEXITSTATUS(again) == 1) << read_file(dir.file("err"));
        EXPECT_FALSE(fs::exists(dir.file("work/filter.dat")));
    }
}

// ---- a refused run leaves an existing -o file as it was ---------------------

// Refusals at every stage of a run: a file's first line, a header value, the
// image header, the rows, the filter file, the method's own tests after the
// rows. The message is the whole of standard error, after "program: "; a
// library's lines may come first where `last_line` is set.
struct kept_case {
    std::string what;
    std::string program;
    std::vector<std::string> args;  // "-o out.dat" goes first
    std::string message;
    bool last_line = false;
};

void PrintTo(const kept_case& c, std::ostream* os) { *os << c.what; }

const std::vector<kept_case> kept_cases = {
    {"wavelet_signature_magic", "ki_embed", {"-s", "kc.sig", "host.pgm"},
     "invalid signature file kc.sig\n"},
    {"wavelet_sizes_differ", "zh_extract", {"-s", "zh.sig", "-i", "small.pgm", "zh.pgm"},
     "input image zh.pgm does not match dimensions of original image small.pgm\n"},
    {"wavelet_short_rows", "xa_embed", {"-s", "xa.sig", "short.pgm"},
     "Error reading row.  Short read of 5 bytes instead of 512\n"},
    {"wavelet_level_for_size", "ki_extract", {"-s", "ki.sig", "-i", "small.pgm", "small.pgm"},
     "decomposition level 4 not possible (max. 2), image size is 16 x 16\n"},
    {"wavelet_filter_missing", "dg_embed", {"-F", "none/filter.dat", "-s", "dg.sig", "host.pgm"},
     "wavelet transform not set up (filter definition file none/filter.dat, filter number 1)\n",
     true},
    {"wavelet_tree_too_shallow", "xe_extract", {"-s", "xe.sig", "small.pgm"},
     "decomposition level 5 not possible (max. 2), image size is 16 x 16\n"},
    {"diff_sizes_differ", "wavelet_diff", {"-i", "small.pgm", "host.pgm"},
     "input image host.pgm does not match dimensions of original image small.pgm\n"},
    {"diff_short_rows", "block_dct_diff", {"-i", "host.pgm", "short.pgm"},
     "Error reading row.  Short read of 5 bytes instead of 512\n"},
    {"diff_not_square", "dct_diff", {"-i", "wide.pgm", "wide.pgm"}, "image 32 x 16 is not square\n",
     true},
    {"compare_watermark_magic", "ki_compare", {"-s", "ki.sig", "xa.wm"},
     "watermark file xa.wm invalid\n"},
    {"compare_lengths_differ", "wg_compare", {"-s", "wg.sig", "wg_short.wm"},
     "watermark length mismatch (original 50, input 49)\n"},
    {"compare_bits_short", "kc_compare", {"-s", "kc.sig", "short.wm"},
     "invalid watermark file short.wm\n"},
    {"block_image_too_small", "kc_embed", {"-s", "kc.sig", "small.pgm"},
     "image not large enough to embed 120 bits of signature\n"},
    {"block_no_free_block", "br_embed", {"-s", "br.sig", "small.pgm"},
     "image not large enough to embed 120 bits of signature\n"},
    {"block_flat_image", "fr2_extract", {"-s", "fr2.sig", "flat.pgm"},
     "all samples of the image are equal, no deviation to normalise\n"},
    {"generator_takeover_magic", "ki_sig_gen", {"-s", "kc.sig"}, "invalid signature file kc.sig\n"},
    {"generator_bits_short", "kc_sig_gen", {"-n", "1000", "bits"},
     "failed to read all 1000 signature bits from bits\n"},
};

class output_file_kept : public output_file, public ::testing::WithParamInterface<kept_case> {};

TEST_P(output_file_kept, by_a_refused_run)
{
    const kept_case& c = GetParam();
    scratch_dir dir;
    copy_chain_files(dir);
    const std::string host = read_file(dir.file("host.pgm"));
    write_file(dir.file("short.pgm"), host.substr(0, 15 + 512 * 100 + 5));  // "P5\n512 512\n255\n"
    write_file(dir.file("small.pgm"), pgm_bytes(16, 16, std::vector<int>(host.end() - 256, host.end())));
    write_file(dir.file("wide.pgm"), pgm_bytes(32, 16, std::vector<int>(512, 90)));
    write_file(dir.file("flat.pgm"), pgm_bytes(64, 64, std::vector<int>(64 * 64, 90)));
    write_file(dir.file("wg_short.wm"), value_watermark(read_file(dir.file("wg.sig")), "WGWM", 49));
    const std::string kc = read_file(dir.file("kc.wm"));
    write_file(dir.file("short.wm"), kc.substr(0, kc.size() - 4));
    const std::string existing = "an existing file\nof two lines\n";
    write_file(dir.file("out.dat"), existing);

    std::vector<std::string> args = c.args;
    args.insert(args.begin(), {"-o", "out.dat"});
    const tool_result r = run_tool(c.program, args, "", dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    const std::string line = c.program + ": " + c.message;
    if (c.last_line)
        EXPECT_TRUE(r.err.size() >= line.size() && r.err.substr(r.err.size() - line.size()) == line)
            << r.err;
    else
        EXPECT_EQ(r.err, line);
    EXPECT_EQ(read_file(dir.file("out.dat")), existing);
}

INSTANTIATE_TEST_SUITE_P(output_file, output_file_kept, ::testing::ValuesIn(kept_cases),
                         case_name{});

}  // namespace
