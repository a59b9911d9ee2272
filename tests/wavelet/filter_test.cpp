// The filter definition file grammar: accepted and rejected files.
#include <gtest/gtest.h>

#include <cmath>

#include "tool_run.h"
#include "wavelet_test_util.h"

namespace {

// Takes the text through a real file in a scratch folder, so every case exercises the reader's own
// opening and line handling. A refused file comes back as a null pointer, which the tests must
// check before they touch the banks.
std::unique_ptr<filter_bank_list> parse(const std::string& text)
{
    scratch_dir dir;
    write_file(dir.file("f.dat"), text);
    return read_filter_file(dir.file("f.dat").c_str());
}

// One orthogonal two-tap bank; {NAME}, {TYPE}, {LEN} ... are replaced per case.
std::string bank(const std::string& name_line = "Name Haar", const std::string& type_line = "Type orthogonal",
                 const std::string& length_line = "Length 2", const std::string& start_line = "Start -1",
                 const std::string& end_line = "End 0", const std::string& close = "}")
{
    // The arguments shape only the bank's header and its first filter block; the second block is
    // fixed and valid. A case that changes Length, Start or End is therefore judged against the
    // two taps -0.5 and 0.5. The first "-0.5" in the text is the first tap, which other cases rely
    // on when they replace it.
    return "{\n" + name_line + "\n" + type_line + "\n{\nType antisymm\n" + length_line + "\n" +
           start_line + "\n" + end_line + "\n-0.5\n0.5\n}\n{\nType symm\nLength 2\nStart -1\nEnd 0\n" +
           "0.5\n0.5\n}\n" + close + "\n";
}

// Covers what the grammar tolerates: indented keywords, text after a brace, a length or a tap, and
// comments between taps.
TEST(FilterFile, ReadsABankWithCommentsAndBlankLinesAnywhere)
{
    const auto list = parse(
        "# banks\n\n   {  opening text ignored\n  Name    Two  words here  \n"
        "Type orthogonal\n# between\n{\n\tType nosymm\nLength 3 taps\nStart -1\nEnd 1\n"
        "0.25\n\n# inside the coefficients\n-0.5\n0.125 trailing\n} closing\n"
        "{\nType symm\nLength 1\nStart 0\nEnd 0\n2\n}\n}\n\n# end\n");
    // ASSERT rather than EXPECT, because a null list must end the test before it is dereferenced
    // below.
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 1);
    const filter_bank& b = *list->banks[0];
    // Blanks around the value are dropped, but the two spaces inside it stay.
    EXPECT_EQ(b.name, "Two  words here");
    EXPECT_EQ(b.type, bank_orthogonal);
    // Slots follow the order of the blocks: the first one read is the high-pass filter in slot 0
    // with position 1, the second the low-pass filter in slot 1 with position 0.
    const wavelet_filter& high = b.filter[0];
    // The symmetry words map to numbers: nosymm 0, symm 1, antisymm 2 (the last is checked in the
    // next test).
    EXPECT_EQ(high.symmetry, 0);
    EXPECT_EQ(high.position, 1);
    EXPECT_EQ(high.length, 3);
    EXPECT_EQ(high.start, -1);
    EXPECT_EQ(high.end, 1);
    EXPECT_EQ(high.taps, (std::vector<double>{0.25, -0.5, 0.125}));
    EXPECT_EQ(b.filter[1].symmetry, 1);
    EXPECT_EQ(b.filter[1].position, 0);
    EXPECT_EQ(b.filter[1].taps, (std::vector<double>{2.0}));
    // This bank has two blocks, so the later slots keep their empty taps.
    EXPECT_TRUE(b.filter[2].taps.empty());
}

TEST(FilterFile, FourFilterBanksGetTheirSlotsAndFlags)
{
    std::string text = "{\nName B\nType biorthogonal\n";
    // Filter i has the single tap i + 1 at index i, so a block stored in the wrong slot shows in
    // both its start and its tap. Start equals End, as Length 1 requires.
    for (int i = 0; i < 4; ++i)
        text += "{\nType antisymm\nLength 1\nStart " + std::to_string(i) + "\nEnd " + std::to_string(i) +
                "\n" + std::to_string(i + 1) + "\n}\n";
    text += "}\n";
    // A second bank directly after the fourth filter checks that the reader closes the first one
    // and begins anew.
    const auto list = parse(text + bank());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 2);
    const filter_bank& b = *list->banks[0];
    EXPECT_EQ(b.type, bank_biorthogonal);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(b.filter[i].start, i);
        EXPECT_EQ(b.filter[i].taps, (std::vector<double>{i + 1.0}));
        EXPECT_EQ(b.filter[i].position, i % 2 == 0 ? 1 : 0);
        EXPECT_EQ(b.filter[i].symmetry, 2);
    }
    EXPECT_EQ(list->banks[1]->name, "Haar");
}

TEST(FilterFile, CoefficientsHaveSinglePrecision)
{
    std::string text = bank("Name P");
    // Replaces the four characters of the first tap only; the other taps stay valid.
    text.replace(text.find("-0.5"), 4, "0.1234567890123");
    const auto list = parse(text);
    ASSERT_TRUE(list);
    // The tap is rounded to float and then widened. The check after this one fails if the reader
    // ever keeps the full double.
    EXPECT_EQ(list->banks[0]->filter[0].taps[0], static_cast<double>(0.1234567890123f));
    EXPECT_NE(list->banks[0]->filter[0].taps[0], 0.1234567890123);
}

// An empty list is a success and differs from the null that a refused file gives.
TEST(FilterFile, CommentsOnlyGiveAnEmptyList)
{
    const auto list = parse("# nothing\n\n   # at all\n");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count(), 0);
}

TEST(FilterFile, LengthZeroIsAccepted)
{
    // Length must equal End - Start + 1, so an empty filter ends one before its start: -1 - 0 + 1
    // = 0 and 2 - 3 + 1 = 0. No tap lines follow.
    const std::string text = "{\nName Z\nType orthogonal\n{\nType symm\nLength 0\nStart 0\nEnd -1\n}\n"
                             "{\nType symm\nLength 0\nStart 3\nEnd 2\n}\n}\n";
    const auto list = parse(text);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->banks[0]->filter[0].length, 0);
    EXPECT_TRUE(list->banks[0]->filter[1].taps.empty());
}

// One fault anywhere refuses the whole file, even when a complete bank came before it.
TEST(FilterFile, RejectsBrokenFiles)
{
    const std::string good = bank();
    // The last "}\n" closes the bank. Cutting there leaves the bank open, so the added block is
    // read as its third filter.
    const std::string third_block = good.substr(0, good.rfind("}\n")) +
                                    "{\nType symm\nLength 1\nStart 0\nEnd 0\n1\n}\n}\n";
    const std::string long_name = bank("Name " + std::string(250, 'x'));
    // Each entry should break one rule and keep the others. For instance, Length -2 with Start 0
    // and End -3 satisfies the length equation (-3 - 0 + 1 = -2), so only its sign is wrong.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"text at top level", "Name Haar\n" + good},
        {"name without value", bank("Name")},
        {"name keyword misspelt", bank("name Haar")},
        {"tab after the keyword", bank("Name\tHaar")},
        {"capital type word", bank("Name H", "Type Orthogonal")},
        {"type word with more text", bank("Name H", "Type orthogonal filter")},
        {"length mismatch", bank("Name H", "Type orthogonal", "Length 4", "Start -1", "End 1")},
        {"negative length", bank("Name H", "Type orthogonal", "Length -2", "Start 0", "End -3")},
        {"length without number", bank("Name H", "Type orthogonal", "Length two")},
        {"start out of range", bank("Name H", "Type orthogonal", "Length 2", "Start 99999999999", "End 0")},
        {"missing closing brace", bank("Name H", "Type orthogonal", "Length 2", "Start -1", "End 0", "")},
        {"third filter in an orthogonal bank", third_block},
        {"name line split past 199 characters", long_name},
        {"coefficient that is no number", "{\nName N\nType orthogonal\n{\nType symm\nLength 1\nStart 0\nEnd 0\n"
                                          "abc\n}\n{\nType symm\nLength 1\nStart 0\nEnd 0\n1\n}\n}\n"},
        {"coefficient too large for a float", "{\nName N\nType orthogonal\n{\nType symm\nLength 1\nStart 0\n"
                                              "End 0\n1e60\n}\n{\nType symm\nLength 1\nStart 0\nEnd 0\n1\n}\n}\n"},
        {"file ends inside the coefficients", "{\nName N\nType orthogonal\n{\nType symm\nLength 3\nStart 0\n"
                                              "End 2\n1\n"},
        {"good bank then a broken one", good + "{\nName X\n"},
        {"unknown filter symmetry", "{\nName N\nType other\n{\nType symmetric\nLength 1\nStart 0\nEnd 0\n1\n}\n"},
        {"NUL byte after a good bank", good + std::string(1, '\0')},
        {"NUL byte in a comment", "# a\0b\n" + good},
        {"NUL byte inside a keyword line", bank(std::string("Name H\0aar", 10))},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(parse(c.text)) << c.what;
}

// One bank whose first tap is `tap`.
std::string bank_with_tap(const std::string& tap)
{
    std::string text = bank("Name T");
    text.replace(text.find("-0.5"), 4, tap);
    return text;
}

TEST(FilterFile, TapsThatAreNotFiniteAreRejected)
{
    // The last two are ordinary numbers beyond the largest float, about 3.403e38, so they become
    // infinite only at single precision.
    for (const char* tap : {"nan", "NaN", "-nan", "+NAN", "nan(0x7)", "inf", "-INF", "+Inf", "infinity",
                            "-Infinity", "INFINITY trailing", "1e39", "-3.5e38"})
        EXPECT_FALSE(parse(bank_with_tap(tap))) << tap;
    // finite words next to them still read, at single precision
    for (const auto& [tap, value] : std::vector<std::pair<std::string, float>>{
             {"3.4e38", 3.4e38f}, {"-1e-50", -0.0f}, {"0x1p-3", 0.125f}, {"  -2.5e+0", -2.5f}}) {
        const auto list = parse(bank_with_tap(tap));
        ASSERT_TRUE(list) << tap;
        // The comparison treats both zeros as equal, so "-1e-50" shows that underflow is accepted
        // but not which sign the zero has.
        EXPECT_EQ(list->banks[0]->filter[0].taps[0], static_cast<double>(value)) << tap;
    }
}

// A line holds at most 199 characters, a carriage return before its newline
// not counted; the reader refuses a longer one instead of reading on.
TEST(FilterFile, LinesAreBoundedAt199Characters)
{
    // 1 + 198 characters here and 5 + 194 in the name line below, both exactly at the limit.
    const std::string comment199 = std::string("#").append(198, 'c');
    const std::string name199 = std::string("Name ").append(194, 'n');
    for (const std::string& text :
         {comment199 + "\n" + bank(), comment199 + "\r\n" + bank(), bank(name199),
          bank(std::string("Name B").append(193, ' '))}) {
        const auto list = parse(text);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->count(), 1);
    }
    EXPECT_EQ(parse(bank(name199))->banks[0]->name, std::string(194, 'n'));
    // Each text has a line just past the limit or far beyond it. Only one carriage return is
    // discounted, so two make 200; trailing blanks count too (6 + 194 = 200), as does a last line
    // without a newline.
    for (const std::string& text :
         {comment199 + "c\n" + bank(), comment199 + "\r\r\n" + bank(), bank(std::string("Name B").append(194, ' ')),
          bank() + std::string(100000, ' '), bank() + std::string(100001, '#')})
        EXPECT_FALSE(parse(text)) << text.size();
}

TEST(FilterFile, MissingFileGivesNone)
{
    EXPECT_FALSE(read_filter_file("/nonexistent/filter.dat"));
}

TEST(FilterFile, EndlessOrUnreadableFileGivesNone)
{
    // /dev/zero never ends: the first NUL byte stops the reader.
    EXPECT_FALSE(read_filter_file("/dev/zero"));
    // A folder opens but cannot be read.
    const scratch_dir dir;
    EXPECT_FALSE(read_filter_file(dir.path().c_str()));
}

TEST(FilterFile, NewFilterAndEnergyCentre)
{
    // Only length and taps are set up: start and end both stay 0, although three taps span three
    // indices, so the range is left to the caller. A negative length counts as 0.
    const wavelet_filter f = new_filter(3);
    EXPECT_EQ(f.length, 3);
    EXPECT_EQ(f.taps, (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(f.start, 0);
    EXPECT_EQ(f.end, 0);
    EXPECT_EQ(new_filter(-4).length, 0);
    // taps 1, 2 at indices -1, 0: (1 * -1 + 4 * 0) / 5
    const wavelet_filter g = filter_of(-1, {1.0, 2.0});
    EXPECT_DOUBLE_EQ(filter_energy_centre(&g), -0.2);
    EXPECT_EQ(filter_energy_centre(nullptr), 0.0);
}

// Bank numbers are a contract: packet_test.cpp passes this file to init_dwt with bank 1 and
// expects Daubechies 4.
TEST(FilterFile, ToolkitFileHoldsItsSixBanks)
{
    const auto list = read_filter_file(filter_file_path().c_str());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 6);
    const char* names[] = {"Haar", "Daubechies 4", "Cohen-Daubechies-Feauveau 9/7", "LeGall 5/3",
                           "Daubechies 8", "Haar"};
    const int types[] = {0, 0, 1, 1, 0, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(list->banks[i]->name, names[i]);
        EXPECT_EQ(list->banks[i]->type, types[i]);
    }
    // Bank 5 repeats bank 0, so that -f (numbers above 0) reaches Haar.
    for (int slot = 0; slot < 2; ++slot) {
        const wavelet_filter& f0 = list->banks[0]->filter[slot];
        const wavelet_filter& f5 = list->banks[5]->filter[slot];
        EXPECT_EQ(f5.start, f0.start);
        EXPECT_EQ(f5.end, f0.end);
        EXPECT_EQ(f5.taps, f0.taps);
    }
    // The default bank is the four-tap Daubechies low-pass filter
    // ((1 + r3), (3 + r3), (3 - r3), (1 - r3)) / (4 r2), Start -1, with its
    // high-pass partner (h3, -h2, h1, -h0).
    const double r3 = std::sqrt(3.0);
    // Also the divisor for the LeGall taps at the end of this test.
    const double d = 4 * std::sqrt(2.0);
    // About 0.4830, 0.8365, 0.2241 and -0.1294; they sum to the square root of 2.
    const double h[4] = {(1 + r3) / d, (3 + r3) / d, (3 - r3) / d, (1 - r3) / d};
    const filter_bank& b = *list->banks[1];
    EXPECT_EQ(b.filter[1].start, -1);
    EXPECT_EQ(b.filter[0].start, -1);
    for (int k = 0; k < 4; ++k) {
        // The tolerance allows for taps rounded to single precision, an error of at most about
        // 3e-8 at this size.
        EXPECT_NEAR(b.filter[1].taps[k], h[k], 1e-7);
        // Reverses the low-pass taps and negates the odd places: k = 0 gives h[3], k = 1 gives
        // -h[2].
        EXPECT_NEAR(b.filter[0].taps[k], (k % 2 ? -1 : 1) * h[3 - k], 1e-7);
    }
    // LeGall 5/3 analysis low-pass: (-1, 2, 6, 2, -1) / (4 r2), centred on 0.
    const wavelet_filter& low53 = list->banks[3]->filter[1];
    // Five taps from -2 cover -2 to 2, which puts the largest, 6 / d, at index 0.
    EXPECT_EQ(low53.start, -2);
    const double l[5] = {-1, 2, 6, 2, -1};
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(low53.taps[k], l[k] / d, 1e-7);
}

} // namespace
