// The generators' usage texts as the user sees them, the program name being
// the argv[0] that run_tool gives.
#pragma once

#include <map>
#include <string>

// Maps the name of each signature generator to the complete usage text it is expected to print,
// ready for an exact comparison. Option lines shared by several programs are kept once as string
// fragments, and an entry joins its own synopsis and option lines with those fragments in the
// order they appear on screen. The table is a function-local static, filled on the first call and
// handed out by reference. Changing a fragment therefore changes the expected text of every entry
// that joins it in.
inline const std::map<std::string, std::string>& usage_texts()
{
    // lines that stand in several texts
    const std::string dev = "\t-d n\t\tdeviation (default 1.0)\n";
    // One fragment for three options, because the programs here that take -e also take -f and -F.
    // The entries for cx_sig_gen, kc_sig_gen, br_sig_gen and fr2_sig_gen leave it out.
    const std::string filters = "\t-e n\t\twavelet filtering method (default 2)\n"
                                "\t-f n\t\tfilter number (default 1)\n"
                                "\t-F file\t\tfilter definition file (default 'filter.dat')\n";
    const std::string help = "\t-h\t\tprint usage\n";
    // The space between n and the tab is part of the expected text. zh_sig_gen has its own -m line
    // without that space, so using this fragment there would change the text.
    const std::string mean = "\t-m n \t\tmean value (default 0.0)\n";
    // For programs with a default of 1000. cx_sig_gen and fr2_sig_gen carry their own line with
    // 100, and the entries that speak of a bit length join bits_n instead.
    const std::string n1000 = "\t-n n\t\twatermark length (default 1000)\n";
    const std::string output = "\t-o file\t\toutput file\n";
    // Not every -s means this: dg_sig_gen words it differently, and in cv_sig_gen -s takes the
    // seed, so that entry joins neither this fragment nor seed.
    const std::string take = "\t-s file\t\tuse signature file's embedding information\n";
    const std::string seed = "\t-S n\t\tseed\n";
    const std::string bits_n = "\t-n n\t\twatermark bit length\n";
    // Joined straight onto the program name, hence the leading space, and it runs on through the
    // -a line so that dev can follow. After that the two programs differ in the default level and
    // the spacing of the -m line.
    const std::string xa_zh_synopsis =
        " [-a n] [-d n] [-e n] [-f n] [-F file] [-l n] [-m n] [-n n] [-o file] [-s file] [-S n]\n\n"
        "\t-a n\t\talpha factor (default 0.2)\n";

    // Adjacent literals merge before + applies, and + needs a std::string on one side, so two
    // literals must not be joined with it. The initializer runs once; later calls rebuild the
    // fragments above but leave the map as it is.
    static const std::map<std::string, std::string> texts = {
        {"ki_sig_gen",
         "usage: ki_sig_gen [-a n] [-A n] [-d n] [-e n] [-f n] [-F file] [-l n] [-m n] [-n n] "
         "[-o file] [-s file] [-S n]\n\n"
         "\t-a n\t\talpha factor for detail subbands (default 0.1)\n"
         "\t-A n\t\talpha factor for approximation subband (default 0.02)\n" +
             dev + filters + help + "\t-l n\t\tdecomposition level (default 4)\n" + mean +
             n1000 + output + take + seed},
        {"xa_sig_gen", "usage: xa_sig_gen" + xa_zh_synopsis + dev + filters + help +
                           "\t-l n\t\tdecomposition level (default 2)\n" + mean + n1000 + output +
                           take + seed},
        {"zh_sig_gen", "usage: zh_sig_gen" + xa_zh_synopsis + dev + filters + help +
                           "\t-l n\t\tdecomposition level (default 7)\n"
                           "\t-m n\t\tmean value (default 0.0)\n" +
                           n1000 + output + take + seed},
        {"dg_sig_gen",
         "usage: dg_sig_gen [-a n] [-e n] [-f n] [-F file] [-l n] [-n n] [-o file] [-s file] "
         "[-S n] [-t n] [-T n]\n\n"
         "\t-a n\t\talpha factor (default 0.2)\n" +
             dev + filters + help + "\t-l n\t\tdecomposition levels (default 3)\n" + mean + n1000 +
             output + "\t-s file\t\tsignature to embed in input image\n" + seed +
             "\t-t n\t\tcasting threshold (default 40.0)\n"
             "\t-T n\t\tdetection threshold (default 50.0)\n"},
        {"wg_sig_gen",
         "usage: wg_sig_gen [-a n] [-b n] [-d n] [-e n] [-f n] [-F file] [-m n] [-n n] "
         "[-o file] [-s file] [-S n]\n\n"
         "\t-a n\t\talpha factor (default 0.3)\n"
         "\t-b n\t\tbeta factor (default 1.0)\n" +
             dev + filters + help + mean + n1000 + output + take + seed},
        {"cx_sig_gen",
         "usage: cx_sig_gen [-a n] [-d n] [-m n] [-n n] [-o file] [-s file] [-S n]\n\n"
         "\t-a n\t\talpha factor (default 0.3)\n" +
             dev + help + mean + "\t-n n\t\twatermark length (default 100)\n" + output + take +
             seed},
        {"cv_sig_gen",
         "usage: cv_sig_gen [-a n] [-d n] [-e n] [-f n] [-F file] [-m n] [-n n] [-o file] "
         "[-s n]\n\n"
         "\t-a n\t\talpha factor (default 0.1)\n" +
             dev + filters + help + mean + n1000 + output + "\t-s n\t\tseed\n"},
        {"kc_sig_gen",
         "usage: kc_sig_gen [-l n] [-n n] [-o file] [-q n] [-s file] [-S n] file\n\n" + help +
             "\t-l n\t\tsignature strength factor (default 5.0)\n" + bits_n + output +
             "\t-q n\t\tquantization (JPEG quality) factor (default 90)\n" + take + seed},
        {"xe_sig_gen",
         "usage: xe_sig_gen [-a n] [-e n] [-f n] [-F file] [-l n] [-n n] [-o file] [-s file] "
         "[-S n] [-v n] file\n\n"
         "\t-a n\t\tembedding strength (default 0.5)\n" +
             filters + help + "\t-l n\t\tembedding level (default 5)\n" + bits_n + output + take +
             seed + "\t-v n\t\tverbosity level\n"},
        {"br_sig_gen",
         "usage: br_sig_gen [-b n] [-k] [-n n] [-o file] [-pP n] [-q n] [-s file] [-S n] "
         "[-tT n] file\n\n"
         "\t-b n\t\tblock size (default 8)\n" +
             help + "\t-k\t\tdisable block skipping\n" + bits_n + output +
             "\t-p n\t\tpattern type for zone 1 (default 1, 1..3)\n"
             "\t-P n\t\tpattern type for zone 2 (default 2, 1..3)\n"
             "\t-q n\t\tsignature strength (default 7.0)\n" +
             take + seed +
             "\t-t n\t\tthreshold for noise (default 10.0)\n"
             "\t-T n\t\tthreshold for slope (default 5.0)\n"},
        {"fr2_sig_gen",
         "usage: fr2_sig_gen [-a n] [-g n] [-o file] [-s n] file\n\n"
         "\t-a n\t\talpha factor (default 0.25)\n"
         "\t-g n\t\tgamma factor (default 1.0)\n"
         "\t-s n\t\tseed (default 0)\n" +
             help + "\t-n n\t\twatermark length (default 100)\n" + output + take + seed},
    };
    // The map outlives the call, so callers may keep references to its texts while the program
    // runs.
    return texts;
}
