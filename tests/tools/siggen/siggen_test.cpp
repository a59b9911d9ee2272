// Program tests of the eleven signature generators: exact output bytes for
// fixed seeds, take-over from old files, bit input, errors and usage texts.
//
// The expected values were written from the generator's definition; the
// Gaussian values of seeds 1 and 12 come from the independent model in
// gauss_model.py (seed 1: pair 5 lies outside the unit circle and is redrawn;
// seed 12: its first pair is redrawn).
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "testkit.h"
#include "usage_texts.h"

namespace {

// One program run and what it must produce. The tables fill the members by position, so their
// order here is the order within a row.
struct Case {
    std::string program;
    std::vector<std::string> args;
    // Fed to standard input; the bit generators take their signature bits from it unless a file
    // operand is given.
    std::string input;
    std::string out;
    // May hold text although status is 0: some values out of range are reported and the file is
    // still written.
    std::string err;
    int status;
};

// Names the members on the way to run_case, so a table row can stay a short positional list. The
// rows run in the order given.
void run_table(const std::vector<Case>& cases)
{
    for (const Case& c : cases)
        run_case({.program = c.program,
                  .args = c.args,
                  .input = c.input,
                  .status = c.status,
                  .out = c.out,
                  .err = c.err});
}

// Drawn with mean 0 and deviation 1, the defaults. Other settings scale the same draws: with mean
// 10 and deviation 2 the first value becomes 10 - 2 * 0.579579, about 8.84084. Values come in
// pairs, so the eleventh is the first half of a sixth pair.
const std::string seed1_values_11 =
    "-0.579579\n-1.070291\n0.736073\n-1.667071\n1.062322\n1.326142\n-2.057430\n-0.260796\n"
    "-0.696192\n-1.954163\n0.553653\n";
// The default lines between the count and the values of a KI file: alpha, the second alpha (option
// -A), level, filtering method, filter number and filter file name.
const std::string ki_header = "0.100000\n0.020000\n4\n2\n1\nfilter.dat\n";

// The first n values of seed 1.
std::string first_values(int n)
{
    // pos moves behind one newline per round, so n = 0 gives an empty string and n = 2 gives
    // "-0.579579\n-1.070291\n". n may be at most 11, the number of lines held; beyond that find
    // fails and npos + 1 starts again at 0.
    std::size_t pos = 0;
    for (int i = 0; i < n; ++i)
        pos = seed1_values_11.find('\n', pos) + 1;
    return seed1_values_11.substr(0, pos);
}

}  // namespace

TEST(GaussianGenerators, ExactFilesForFixedSeeds)
{
    // Shared by two rows, because -b 5 must not change a byte of the DG output.
    const std::string dg_out = "DGSG\n2\n3\n0.200000\n40.000000\n50.000000\n2\n1\nfilter.dat\n" +
                               first_values(2);
    // For KI the options -m and -d show up in the values alone, as its header has no line for
    // them, while CX prints both. A method of -1 is reported but still written, with status 0, and
    // an empty -F leaves an empty line. Values under six decimals print as zero, as -A 1e-7 does.
    // cv_sig_gen takes its seed from -s, where the other Gaussian generators use -S for the seed
    // and -s for an old file.
    run_table({
        {"ki_sig_gen", {"-S", "1", "-n", "5"}, "", "KISG\n5\n" + ki_header + first_values(5), "", 0},
        {"ki_sig_gen", {"-S", "1", "-m", "10", "-d", "2", "-n", "3"}, "",
         "KISG\n3\n" + ki_header + "8.840841\n7.859419\n11.472145\n", "", 0},
        // a rejected pair, and an odd count after it
        {"ki_sig_gen", {"-S", "1", "-n", "10"}, "", "KISG\n10\n" + ki_header + first_values(10), "", 0},
        {"ki_sig_gen", {"-S", "1", "-n", "11"}, "", "KISG\n11\n" + ki_header + seed1_values_11, "", 0},
        {"ki_sig_gen", {"-n", "3", "-S", "12"}, "",
         "KISG\n3\n" + ki_header + "-1.143715\n0.761894\n0.622755\n", "", 0},
        {"ki_sig_gen", {"-S", "1", "-n", "1", "-a", "0.02", "-A", "1e-7", "-l", "6", "-f", "3",
                        "-F", "my filters.dat", "-e", "0"}, "",
         "KISG\n1\n0.020000\n0.000000\n6\n0\n3\nmy filters.dat\n-0.579579\n", "", 0},
        {"ki_sig_gen", {"-S", "1", "-n", "1", "-e", "-1", "-F", ""}, "",
         "KISG\n1\n0.100000\n0.020000\n4\n-1\n1\n\n-0.579579\n",
         "ki_sig_gen: wavelet filtering method -1 out of range\n", 0},
        {"xa_sig_gen", {"-S", "1", "-n", "1"}, "",
         "XASG\n1\n0.200000\n2\n2\n1\nfilter.dat\n-0.579579\n", "", 0},
        {"xa_sig_gen", {"-S", "1", "-n", "2", "-a", "0.5", "-l", "3", "-f", "2", "-F", "x.dat"}, "",
         "XASG\n2\n0.500000\n3\n2\n2\nx.dat\n-0.579579\n-1.070291\n", "", 0},
        {"zh_sig_gen", {"-S", "1", "-n", "1"}, "",
         "ZHSG\n1\n0.200000\n7\n2\n1\nfilter.dat\n-0.579579\n", "", 0},
        {"dg_sig_gen", {"-S", "1", "-n", "2"}, "", dg_out, "", 0},
        {"dg_sig_gen", {"-S", "1", "-b", "5", "-n", "2"}, "", dg_out, "", 0},
        {"dg_sig_gen", {"-S", "1", "-n", "1", "-l", "5", "-a", "0.3", "-t", "1.5", "-T", "2.25"}, "",
         "DGSG\n1\n5\n0.300000\n1.500000\n2.250000\n2\n1\nfilter.dat\n-0.579579\n", "", 0},
        {"wg_sig_gen", {"-S", "1", "-n", "1"}, "",
         "WGSG\n1\n0.300000\n1.000000\n2\n1\nfilter.dat\n-0.579579\n", "", 0},
        {"wg_sig_gen", {"-S", "1", "-n", "1", "-b", "2", "-a", "0.1"}, "",
         "WGSG\n1\n0.100000\n2.000000\n2\n1\nfilter.dat\n-0.579579\n", "", 0},
        {"cx_sig_gen", {"-S", "1", "-n", "3"}, "",
         "CXSG\n3\n0.300000\n0.000000\n1.000000\n" + first_values(3), "", 0},
        {"cx_sig_gen", {"-S", "1", "-n", "3", "-m", "10", "-d", "2", "-a", "0.5"}, "",
         "CXSG\n3\n0.500000\n10.000000\n2.000000\n8.840841\n7.859419\n11.472145\n", "", 0},
        {"cv_sig_gen", {"-s", "1", "-n", "2"}, "",
         "CVSG\n2\n0.100000\n2\n1\nfilter.dat\n" + first_values(2), "", 0},
    });
}

TEST(GaussianGenerators, DefaultLengths)
{
    // No -n here, so the number of lines shows the default length.
    const tool_result ki = run_tool("ki_sig_gen", {"-S", "5"});
    EXPECT_EQ(ki.status, 0);
    // Eight header lines: the magic, the count and the six lines of ki_header. The default is 1000
    // values.
    EXPECT_EQ(std::count(ki.out.begin(), ki.out.end(), '\n'), 8 + 1000);
    const tool_result cx = run_tool("cx_sig_gen", {"-S", "5"});
    // CX has five header lines, namely magic, count, alpha, mean and deviation, and its default is
    // 100 values.
    EXPECT_EQ(std::count(cx.out.begin(), cx.out.end(), '\n'), 5 + 100);
    // 32000 is the largest length accepted; the refusal table below has 32001 turned down.
    const tool_result big = run_tool("ki_sig_gen", {"-S", "5", "-n", "32000"});
    EXPECT_EQ(std::count(big.out.begin(), big.out.end(), '\n'), 8 + 32000);
}

TEST(GaussianGenerators, OutputFileAndSameSeedSameFile)
{
    scratch_dir dir;
    const std::string a = dir.file("a.sig"), b = dir.file("b.sig");
    EXPECT_EQ(run_tool("zh_sig_gen", {"-o", a, "-S", "99", "-n", "64"}).status, 0);
    // The same options in another order: -o may stand before or after the seed and the length
    // without changing the content.
    EXPECT_EQ(run_tool("zh_sig_gen", {"-S", "99", "-n", "64", "-o", b}).status, 0);
    EXPECT_EQ(read_file(a), read_file(b));
    EXPECT_EQ(read_file(a).substr(0, 5), "ZHSG\n");
    // -S 0 seeds from the clock and the process id: still a complete file
    const tool_result r = run_tool("xa_sig_gen", {"-S", "0", "-n", "4"});
    EXPECT_EQ(r.status, 0);
    // Only the lines are counted, since the values differ from run to run. XA has seven header
    // lines: magic, count, alpha, level, method, filter number and file name.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 7 + 4);
}

TEST(GaussianGenerators, TakeOver)
{
    scratch_dir dir;
    const std::string ki_old = dir.file("old.kisg");
    // GSIK is accepted as the first line of an old KI file as well as KISG. The other numbers
    // differ from the defaults, so a field taken over by mistake would be visible in the output.
    write_file(ki_old, "GSIK\n7\n0.900000\n0.800000\n9\n3\n4\nold.dat\n1.0\n");
    const std::string cx_old = dir.file("old.cxsg");
    write_file(cx_old, "CXSG\n50\n0.900000\n10.000000\n3.000000\n1.0\n");
    const std::string dg_old = dir.file("old.dgsg");
    // This file ends after its header, which is enough: the take-over reads fields and no values.
    write_file(dg_old, "DGSG\n7\n9\n0.9\n1.0\n2.0\n4\n5\nd.dat\n");
    const std::string wg_old = dir.file("old.wgsg");
    write_file(wg_old, "WGSG\n7\n0.9\n0.8\n6\n5\nw.dat\n");
    const std::string ki_cr = dir.file("cr.kisg");
    write_file(ki_cr, "KISG\n7\n0.9\n0.8\n9\n3\n4\nold.dat\rjunk\n1.0\n");
    const std::string bad = dir.file("bad");
    // A magic that is neither KISG nor GSIK, so the program must stop with status 1.
    write_file(bad, "KIXG\n5\n");
    const std::string long_name = dir.file("long");
    // 300 characters exceed the limit of 255 for a name read from a file, and the file is refused
    // rather than the name cut short.
    write_file(long_name, "KISG\n7\n0.9\n0.8\n9\n3\n4\n" + std::string(300, 'f') + "\n");
    // A field is filled from the old file only while it looks unset, and most defaults do not. For
    // CX the default mean 0 does, so 10 is taken and the first value is 10 - 0.579579 = 9.420421,
    // while the default deviation 1 stays instead of the old 3. With -m 2 the mean is set and the
    // result is 2 - 0.579579 = 1.420421. The message about a negative method quotes the option's
    // value, although the file then gets the old method.
    run_table({
        // defaults win; only a negative method and an empty name come through
        {"ki_sig_gen", {"-S", "1", "-n", "1", "-s", ki_old}, "",
         "KISG\n1\n" + ki_header + "-0.579579\n", "", 0},
        {"ki_sig_gen", {"-S", "1", "-n", "1", "-e", "-1", "-F", "", "-s", ki_old}, "",
         "KISG\n1\n0.100000\n0.020000\n4\n3\n1\nold.dat\n-0.579579\n",
         "ki_sig_gen: wavelet filtering method -1 out of range\n", 0},
        {"dg_sig_gen", {"-s", dg_old, "-e", "-2", "-F", "", "-S", "1", "-n", "1"}, "",
         "DGSG\n1\n3\n0.200000\n40.000000\n50.000000\n4\n1\nd.dat\n-0.579579\n",
         "dg_sig_gen: wavelet filtering method -2 out of range\n", 0},
        {"wg_sig_gen", {"-s", wg_old, "-e", "-2", "-S", "1", "-n", "1"}, "",
         "WGSG\n1\n0.300000\n1.000000\n6\n1\nfilter.dat\n-0.579579\n",
         "wg_sig_gen: wavelet filtering method -2 out of range\n", 0},
        // the old name ends at a carriage return
        {"ki_sig_gen", {"-S", "1", "-n", "1", "-F", "", "-s", ki_cr}, "",
         "KISG\n1\n0.100000\n0.020000\n4\n2\n1\nold.dat\n-0.579579\n", "", 0},
        // the taken-over mean is also the mean drawn with
        {"cx_sig_gen", {"-S", "1", "-n", "3", "-s", cx_old}, "",
         "CXSG\n3\n0.300000\n10.000000\n1.000000\n9.420421\n8.929709\n10.736073\n", "", 0},
        {"cx_sig_gen", {"-S", "1", "-n", "1", "-m", "2", "-s", cx_old}, "",
         "CXSG\n1\n0.300000\n2.000000\n1.000000\n1.420421\n", "", 0},
        {"ki_sig_gen", {"-s", bad}, "", "", "ki_sig_gen: invalid signature file " + bad + "\n", 1},
        {"xa_sig_gen", {"-s", ki_old}, "", "", "xa_sig_gen: invalid signature file " + ki_old + "\n", 1},
        {"ki_sig_gen", {"-s", long_name}, "", "",
         "ki_sig_gen: file name in " + long_name + " too long (more than 255 characters)\n", 1},
    });
}

// The seed line differs by format. KC, XE and BR write a number drawn from the seed, so -S 1 gives
// 269167349, while FR2 writes the seed itself, as with -7. Inputs and outputs holding a zero byte
// are built with an explicit length, because a plain literal would end at that byte: 30 header
// bytes, 4 raw bytes and the newline make 35.
TEST(BitGenerators, ExactFilesForFixedSeeds)
{
    // The longest text line taken; a longer one is refused (bad_input_test).
    const std::string line128(128, 'x');
    // Without -n, KC, XE and BR take one text line and count eight bits per character: "hello"
    // gives 40. A carriage return or newline ends the line, the rest is dropped, and the count is
    // reported on standard error. With -n the input is raw: 12 bits take (12 + 7) / 8 = 2 bytes
    // and the third stays out. FR2 reads raw bytes even without -n, with a default of 100 bits, so
    // 13 bytes are used and "rest" is ignored.
    run_table({
        {"kc_sig_gen", {"-S", "1"}, "hello\n", "KCSG\n40\n5.000000\n90\n269167349\nhello\n",
         "kc_sig_gen: got 40 signature bits\n", 0},
        {"kc_sig_gen", {"-S", "1"}, line128 + "\n",
         "KCSG\n1024\n5.000000\n90\n269167349\n" + std::string(128, 'x') + "\n",
         "kc_sig_gen: got 1024 signature bits\n", 0},
        {"kc_sig_gen", {"-S", "1", "-l", "2.5", "-q", "100"}, "hi\r\nmore\n",
         "KCSG\n16\n2.500000\n100\n269167349\nhi\n", "kc_sig_gen: got 16 signature bits\n", 0},
        {"kc_sig_gen", {"-S", "1"}, "\n", "KCSG\n0\n5.000000\n90\n269167349\n\n",
         "kc_sig_gen: got 0 signature bits\n", 0},
        // raw bytes: the upper bits of the last byte as they came
        {"kc_sig_gen", {"-S", "1", "-n", "12"}, "\xab\xff\x01",
         "KCSG\n12\n5.000000\n90\n269167349\n\xab\xff\n", "", 0},
        {"kc_sig_gen", {"-S", "1", "-n", "32"}, std::string("\x0d\x0a\x1a\x00", 4),
         std::string("KCSG\n32\n5.000000\n90\n269167349\n\x0d\x0a\x1a\x00\n", 35), "", 0},
        {"kc_sig_gen", {"-S", "2", "-n", "8", "-q", "98"}, "Z",
         "KCSG\n8\n5.000000\n98\n1858980908\nZ\n", "", 0},
        {"xe_sig_gen", {"-S", "1", "-n", "8"}, "A",
         "XESG\n8\n0.500000\n2\n1\nfilter.dat\n5\n269167349\nA\n", "", 0},
        {"xe_sig_gen", {"-S", "1", "-n", "8", "-v", "3"}, "A",
         "XESG\n8\n0.500000\n2\n1\nfilter.dat\n5\n269167349\nA\n", "", 0},
        {"xe_sig_gen", {"-S", "1", "-a", "1.5", "-e", "0", "-f", "3", "-F", "x.dat", "-l", "2"}, "ok",
         "XESG\n16\n1.500000\n0\n3\nx.dat\n2\n269167349\nok\n", "xe_sig_gen: got 16 signature bits\n", 0},
        {"xe_sig_gen", {"-S", "1", "-n", "8", "-e", "-1"}, "A",
         "XESG\n8\n0.500000\n-1\n1\nfilter.dat\n5\n269167349\nA\n",
         "xe_sig_gen: wavelet filtering method -1 out of range\n", 0},
        {"br_sig_gen", {"-S", "1"}, "hi\n",
         "BRSG\n16\n0\n1\n2\n7.000000\n10.000000\n5.000000\n8\n269167349\nhi\n",
         "br_sig_gen: got 16 signature bits\n", 0},
        {"br_sig_gen", {"-S", "1", "-n", "8", "-k", "-p", "3", "-P", "1", "-q", "2", "-t", "0",
                        "-T", "3", "-b", "6"}, "A",
         "BRSG\n8\n1\n3\n1\n2.000000\n0.000000\n3.000000\n6\n269167349\nA\n",
         "br_sig_gen: noise threshold 0.000000 out of range\n", 0},
        {"br_sig_gen", {"-S", "1", "-n", "8", "-T", "-1"}, "A",
         "BRSG\n8\n0\n1\n2\n7.000000\n10.000000\n-1.000000\n8\n269167349\nA\n",
         "br_sig_gen: slope threshold -1.000000 out of range\n", 0},
        {"fr2_sig_gen", {"-S", "1", "-n", "8"}, "A", "FR2SG\n8\n0.250000\n1.000000\n1\nA\n", "", 0},
        {"fr2_sig_gen", {"-S", "-7", "-n", "9", "-a", "0.5", "-g", "2"}, "AB",
         "FR2SG\n9\n0.500000\n2.000000\n-7\nAB\n", "", 0},
        {"fr2_sig_gen", {"-S", "3"}, std::string(13, 'q') + "rest",
         "FR2SG\n100\n0.250000\n1.000000\n3\n" + std::string(13, 'q') + "\n", "", 0},
    });
}

TEST(BitGenerators, InputFileOperand)
{
    scratch_dir dir;
    const std::string bits = dir.file("bits");
    // A newline and a space, which reading as text would lose; with -n 16 they are two bytes of
    // signature bits.
    write_file(bits, "\x0a\x20");
    const std::string want = "KCSG\n16\n5.000000\n90\n269167349\n\x0a\x20\n";
    // A file operand replaces standard input, so "ignored" must leave no trace in the output. A
    // second operand gives the usage text and status 1.
    run_table({
        {"kc_sig_gen", {"-S", "1", "-n", "16", bits}, "ignored", want, "", 0},
        // options may follow the operand
        {"kc_sig_gen", {bits, "-n", "16", "-S", "1"}, "", want, "", 0},
        // "-" alone names standard input
        {"kc_sig_gen", {"-S", "1", "-n", "16", "-"}, "\x0a\x20", want, "", 0},
        {"kc_sig_gen", {"-S", "1", "-n", "16", bits, bits}, "", "",
         usage_texts().at("kc_sig_gen"), 1},
        {"xe_sig_gen", {"-S", "1", "/nonexistent/bits"}, "", "",
         "xe_sig_gen: unable to open input file /nonexistent/bits\n", 1},
        // the block size is tested before the input is opened
        {"br_sig_gen", {"-b", "7", "/nonexistent/bits"}, "", "",
         "br_sig_gen: block size has to be even and greater than 2\n", 1},
    });
}

TEST(BitGenerators, TakeOver)
{
    scratch_dir dir;
    // Writes an old signature file into the scratch directory and returns its path. It refers to
    // dir, which lives until the end of the test, so the files are there for the whole table.
    const auto old = [&](const std::string& name, const std::string& bytes) {
        write_file(dir.file(name), bytes);
        return dir.file(name);
    };
    // Strength 9 and quality 10 differ from the defaults 5 and 90, so the rows can show that only
    // the count is taken over.
    const std::string kc16 = old("kc16", "KCSG\n16\n9.000000\n10\n555\nAB\n");
    const std::string kc0 = old("kc0", "KCSG\n0\n9.000000\n10\n555\n\n");
    const std::string kc_huge = old("kc_huge", "KCSG\n40000\n9.000000\n10\n555\n");
    // 32768 bits, or 4096 bytes, is the largest count accepted from an old file. The row using it
    // gets past the range check and fails later, because the input "short" has just five bytes.
    const std::string kc_fits = old("kc_fits", "KCSG\n32768\n9.000000\n10\n555\n");
    const std::string xe_old = old("xe", "XESG\n8\n0.900000\n4\n3\nold.dat\n7\n555\nA\n");
    // One more than the 32768 that still passes.
    const std::string xe_huge = old("xe_huge", "XESG\n32769\n0.9\n4\n3\nold.dat\n7\n555\n");
    const std::string br_old = old("br", "BRSG\n8\n1\n3\n3\n9.0\n4.5\n6.5\n16\n555\nA\n");
    const std::string br_huge = old("br_huge", "BRSG\n99999\n1\n3\n3\n9.0\n4.5\n6.5\n16\n555\n");
    const std::string fr2_old = old("fr2", "FR2SG\n64\n0.9\n0.9\n555\n");
    // The magic must match in full: FR2S without the final G is refused.
    const std::string fr2_short = old("fr2s", "FR2S\n64\n");
    // A count taken from the old file works like -n: the input is read as raw bytes and no "got"
    // line appears. That is why "xy" with the old count 16 gives two bytes, and -n 8 over the same
    // file gives one. The other fields follow the rule of the Gaussian generators: a method of -1,
    // an empty name or a noise threshold of 0 is replaced by the old value, here 4, old.dat and
    // 4.5, while nonzero defaults stay.
    run_table({
        {"kc_sig_gen", {"-S", "1", "-s", kc16}, "xy", "KCSG\n16\n5.000000\n90\n269167349\nxy\n", "", 0},
        {"kc_sig_gen", {"-S", "1", "-n", "8", "-s", kc16}, "xy",
         "KCSG\n8\n5.000000\n90\n269167349\nx\n", "", 0},
        // a count of 0 from the old file still means the text line
        {"kc_sig_gen", {"-S", "1", "-s", kc0}, "hey\n", "KCSG\n24\n5.000000\n90\n269167349\nhey\n",
         "kc_sig_gen: got 24 signature bits\n", 0},
        // counts beyond a bit buffer are refused before any byte is read
        {"kc_sig_gen", {"-s", kc_huge}, "", "", "kc_sig_gen: watermark length 40000 out of range\n", 1},
        {"xe_sig_gen", {"-s", xe_huge}, "", "", "xe_sig_gen: watermark length 32769 out of range\n", 1},
        {"br_sig_gen", {"-s", br_huge}, "", "", "br_sig_gen: watermark length 99999 out of range\n", 1},
        {"kc_sig_gen", {"-s", kc_fits}, "short", "",
         "kc_sig_gen: failed to read all 32768 signature bits from (stdin)\n", 1},
        {"xe_sig_gen", {"-S", "1", "-e", "-1", "-F", "", "-s", xe_old}, "Q",
         "XESG\n8\n0.500000\n4\n1\nold.dat\n5\n269167349\nQ\n",
         "xe_sig_gen: wavelet filtering method -1 out of range\n", 0},
        {"br_sig_gen", {"-S", "1", "-t", "0", "-s", br_old}, "Q",
         "BRSG\n8\n1\n1\n2\n7.000000\n4.500000\n5.000000\n8\n269167349\nQ\n",
         "br_sig_gen: noise threshold 0.000000 out of range\n", 0},
        {"fr2_sig_gen", {"-S", "1", "-n", "8", "-s", fr2_old}, "A",
         "FR2SG\n8\n0.250000\n1.000000\n1\nA\n", "", 0},
        {"fr2_sig_gen", {"-S", "1", "-n", "8", "-s", fr2_short}, "A", "",
         "fr2_sig_gen: invalid signature file " + fr2_short + "\n", 1},
        {"kc_sig_gen", {"-S", "1", "-s", xe_old}, "A", "",
         "kc_sig_gen: invalid signature file " + xe_old + "\n", 1},
    });
}

TEST(Generators, Refusals)
{
    run_table({
        {"ki_sig_gen", {"-n", "0"}, "", "", "ki_sig_gen: watermark length 0 out of range\n", 1},
        {"ki_sig_gen", {"-n", "32001"}, "", "", "ki_sig_gen: watermark length 32001 out of range\n", 1},
        {"ki_sig_gen", {"-a", "0"}, "", "", "ki_sig_gen: alpha factor 0.000000 out of range\n", 1},
        {"ki_sig_gen", {"-A", "-1"}, "", "", "ki_sig_gen: alpha factor -1.000000 out of range\n", 1},
        {"ki_sig_gen", {"-d", "0"}, "", "", "ki_sig_gen: deviation 0.000000 out of range\n", 1},
        {"ki_sig_gen", {"-f", "0"}, "", "", "ki_sig_gen: filter number 0 out of range\n", 1},
        {"ki_sig_gen", {"-l", "abc"}, "", "", "ki_sig_gen: invalid decomposition level 'abc'\n", 1},
        {"xa_sig_gen", {"-l", "0"}, "", "", "xa_sig_gen: decomposition level 0 out of range\n", 1},
        {"zh_sig_gen", {"-a", "-0.5"}, "", "", "zh_sig_gen: alpha factor -0.500000 out of range\n", 1},
        {"dg_sig_gen", {"-t", "0"}, "", "", "dg_sig_gen: casting threshold 0.000000 out of range\n", 1},
        {"dg_sig_gen", {"-T", "-2"}, "", "", "dg_sig_gen: detection threshold -2.000000 out of range\n", 1},
        {"dg_sig_gen", {"-l", "0"}, "", "", "dg_sig_gen: decomposition level 0 out of range\n", 1},
        {"wg_sig_gen", {"-b", "0"}, "", "", "wg_sig_gen: beta factor 0.000000 out of range\n", 1},
        {"cx_sig_gen", {"-n", "-3"}, "", "", "cx_sig_gen: watermark length -3 out of range\n", 1},
        {"cv_sig_gen", {"-n", "32001"}, "", "", "cv_sig_gen: watermark length 32001 out of range\n", 1},
        {"ki_sig_gen", {"-o", "/nonexistent/x.sig"}, "", "",
         "ki_sig_gen: unable to open output file /nonexistent/x.sig\n", 1},
        {"cx_sig_gen", {"-s", "/nonexistent/old"}, "", "",
         "cx_sig_gen: unable to open signature file /nonexistent/old\n", 1},
        {"kc_sig_gen", {"-n", "1001"}, "", "", "kc_sig_gen: watermark length 1001 out of range\n", 1},
        {"kc_sig_gen", {"-n", "0"}, "", "", "kc_sig_gen: watermark length 0 out of range\n", 1},
        {"kc_sig_gen", {"-q", "0"}, "", "", "kc_sig_gen: quantization factor 0 out of range\n", 1},
        {"kc_sig_gen", {"-q", "101"}, "", "", "kc_sig_gen: quantization factor 101 out of range\n", 1},
        {"kc_sig_gen", {"-l", "0"}, "", "", "kc_sig_gen: signature strength factor 0.000000 out of range\n", 1},
        {"kc_sig_gen", {"-n", "16"}, "A", "", "kc_sig_gen: failed to read all 16 signature bits from (stdin)\n", 1},
        {"kc_sig_gen", {}, "", "", "kc_sig_gen: failed to read signature bits from (stdin)\n", 1},
        {"xe_sig_gen", {"-a", "0"}, "", "", "xe_sig_gen: embedding strength 0.000000 out of range\n", 1},
        {"xe_sig_gen", {"-l", "0"}, "", "", "xe_sig_gen: embedding level out of range\n", 1},
        {"xe_sig_gen", {"-v", "-1"}, "", "", "xe_sig_gen: verbosity level -1 out of range\n", 1},
        {"xe_sig_gen", {"-f", "-1"}, "", "", "xe_sig_gen: filter number -1 out of range\n", 1},
        {"br_sig_gen", {"-b", "0"}, "", "", "br_sig_gen: block size 0 out of range\n", 1},
        {"br_sig_gen", {"-b", "7"}, "", "", "br_sig_gen: block size has to be even and greater than 2\n", 1},
        {"br_sig_gen", {"-b", "2"}, "", "", "br_sig_gen: block size has to be even and greater than 2\n", 1},
        {"br_sig_gen", {"-p", "4"}, "", "", "br_sig_gen: pattern type out of range\n", 1},
        {"br_sig_gen", {"-P", "0"}, "", "", "br_sig_gen: pattern type out of range\n", 1},
        {"br_sig_gen", {"-q", "0"}, "", "", "br_sig_gen: signature strength factor 0.000000 out of range\n", 1},
        {"fr2_sig_gen", {"-a", "0"}, "", "", "fr2_sig_gen: alpha factor 0.000000 out of range\n", 1},
        {"fr2_sig_gen", {"-g", "-1"}, "", "", "fr2_sig_gen: gamma factor -1.000000 out of range\n", 1},
        {"fr2_sig_gen", {"-n", "1001"}, "", "", "fr2_sig_gen: watermark length 1001 out of range\n", 1},
        {"fr2_sig_gen", {}, "short", "", "fr2_sig_gen: failed to read all 100 signature bits from (stdin)\n", 1},
    });
}

TEST(Generators, NamesOver255CharactersAreRefused)
{
    // One character above the limit of 255.
    const std::string name(256, 'n');
    // The limit covers names of output and old signature files too, not just the filter file name
    // that is stored in the signature.
    for (const auto& [program, option] :
         std::vector<std::pair<std::string, std::string>>{{"ki_sig_gen", "-F"}, {"xe_sig_gen", "-F"},
                                                          {"cv_sig_gen", "-o"}, {"kc_sig_gen", "-s"}}) {
        SCOPED_TRACE(program + " " + option);
        const tool_result r = run_tool(program, {option, name});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        // Only part of the message is compared. The text is printed on failure.
        EXPECT_NE(r.err.find("too long"), std::string::npos) << r.err;
    }
    // 255 characters still fit. The file name is the last header line of a KI file, so finding it
    // directly before the first value shows that it was written whole.
    const tool_result ok = run_tool("ki_sig_gen", {"-S", "1", "-n", "1", "-F", std::string(255, 'n')});
    EXPECT_EQ(ok.status, 0);
    EXPECT_NE(ok.out.find(std::string(255, 'n') + "\n-0.579579\n"), std::string::npos);
}

TEST(Generators, FailedWriteEndsWithStatus1)
{
    for (const std::string program : {"ki_sig_gen", "cx_sig_gen", "kc_sig_gen", "fr2_sig_gen"}) {
        SCOPED_TRACE(program);
        // /dev/full can be opened, but writes to it fail for lack of space. With output this short
        // the error may surface only when the buffer is flushed, so the programs have to notice a
        // failure that late. The input serves the two bit generators, which use one byte of it for
        // 8 bits.
        const tool_result r = run_tool(program, {"-S", "1", "-n", "8", "-o", "/dev/full"}, "AB");
        EXPECT_EQ(r.status, 1);
        // The message must stand alone; with -n given, kc_sig_gen prints no "got" line before it.
        EXPECT_EQ(r.err, program + ": unable to write output file /dev/full\n");
    }
}

TEST(Generators, UsageTexts)
{
    for (const auto& [program, text] : usage_texts()) {
        SCOPED_TRACE(program);
        // -h and -? ask for the text and end with status 0; -Z stands for an unknown option and
        // ends with 1.
        for (const std::vector<std::string>& args :
             std::vector<std::vector<std::string>>{{"-h"}, {"-?"}, {"-Z"}}) {
            const tool_result r = run_tool(program, args);
            EXPECT_EQ(r.status, (args[0] == "-h" || args[0] == "-?" ? 0 : 1));
            // The usage text goes to standard error even when it was asked for.
            EXPECT_EQ(r.out, "");
            // an unknown option gets getopt's own line first
            ASSERT_GE(r.err.size(), text.size());
            // Compares the tail, so a line in front of the text is allowed. The size check before
            // it keeps the subtraction from wrapping around.
            EXPECT_EQ(r.err.substr(r.err.size() - text.size()), text);
            // When the text was asked for, nothing may precede it.
            if (args[0] != "-Z") {
                EXPECT_EQ(r.err, text);
            }
        }
    }
}

TEST(Generators, OperandsAndMissingArgumentsGiveTheUsageText)
{
    scratch_dir dir;
    const std::string out = dir.file("made.sig");
    // -o stands before the surplus operand and is handled first, so the output file exists by the
    // time the operand is refused.
    const tool_result op = run_tool("ki_sig_gen", {"-o", out, "extra"});
    EXPECT_EQ(op.status, 1);
    EXPECT_EQ(op.err, usage_texts().at("ki_sig_gen"));
    EXPECT_TRUE(file_exists(out));
    EXPECT_EQ(read_file(out), "");  // created by -o, nothing written
    // -S is not an option of cv_sig_gen
    const tool_result cv = run_tool("cv_sig_gen", {"-S", "1"});
    EXPECT_EQ(cv.status, 1);
    EXPECT_EQ(cv.out, "");
    for (const std::string program : {"dg_sig_gen", "br_sig_gen"}) {
        // -n is the last argument and lacks its value.
        const tool_result r = run_tool(program, {"-n"});
        EXPECT_EQ(r.status, 1);
        const std::string& text = usage_texts().at(program);
        // Strictly longer, because a line about the missing value has to come before the usage
        // text.
        ASSERT_GT(r.err.size(), text.size());
        EXPECT_EQ(r.err.substr(r.err.size() - text.size()), text);
    }
}
