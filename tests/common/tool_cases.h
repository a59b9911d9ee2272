// Table-driven program runs: a case names the program, its arguments, the
// files it finds in a fresh scratch folder and its standard input, and what
// it must answer.
//
// Scratch files, one convention everywhere: in arguments and in expected
// messages (standard error), "@name" stands for the file `name` in the run's
// scratch folder (`name` being the longest run of letters, digits and "._/-"
// after the "@"): "@s.sig" is <scratch>/s.sig, "@no/dir/out" a file in a
// folder that does not exist. The files of a case, named relative to the
// folder, are written before the run; their bytes and the expected standard
// output are taken as they stand.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tool_run.h"

// A file written into the scratch folder before the run.
struct scratch_file {
    std::string name;   // relative to the scratch folder
    std::string bytes;
};

// `text` with every "@name" replaced by the path of `name` in `dir`.
std::string expand_scratch(const std::string& text, const scratch_dir& dir);

// A run that must end with exactly this status, standard output and
// standard error.
struct tool_case {
    std::string what = "";  // the case's name in a table
    std::string program = "";
    std::vector<std::string> args = {};
    std::vector<scratch_file> files = {};
    std::string input = "";
    int status = 0;
    std::string out = "";
    std::string err = "";
};

// Runs the case in `dir` (or a fresh scratch folder) and checks status,
// output and error; the result is returned for further checks.
tool_result run_case(const tool_case& c, const scratch_dir& dir);
tool_result run_case(const tool_case& c);

// How a refusal's message stands on standard error.
enum class message_form {
    whole,      // "program: message" is all of it
    last_line,  // "program: message" ends it; a library may print its own lines first
    bare,       // the message is all of it, without the program's name (library messages)
};

// A refused run: the expected status, one message, nothing on standard
// output, and the output file of a "-o file" argument, when it exists,
// empty.
struct refusal {
    std::string what = "";  // the case's name in a table
    std::string program = "";
    std::vector<std::string> args = {};
    std::string message = "";  // standard error after "program: " (see `form`)
    std::vector<scratch_file> files = {};
    std::string input = "";
    int status = 1;
    message_form form = message_form::whole;
    bool output_created = false;  // the "-o" file must exist (created before the refusal)
};

tool_result run_refusal(const refusal& c, const scratch_dir& dir);
tool_result run_refusal(const refusal& c);

// "program -o @out args..." refused with `message` ending standard error
// (a library may print its own lines first); @out is created and stays empty.
refusal output_refusal(const std::string& what, const std::string& program, const std::vector<std::string>& args,
                       const std::string& message, const std::vector<scratch_file>& files);

// A refusal that an embedder and its extractor give alike, the signature in
// s.sig and the image in in.pgm of the scratch folder.
struct pair_refusal {
    const char* what;
    std::string signature;
    std::string image;
    std::vector<std::string> args;
    std::string message;               // after "program: "
    std::string extract_message = "";  // when the extractor's text differs
};
void run_pair_refusal(const pair_refusal& c, const std::string& embedder, const std::string& extractor);

// The usage text: each argument list in `exact` ("-h", "-?", two
// operands) prints exactly `text` on standard error and nothing else, with
// status 0 for a request (-h, -?) and 1 for a command-line error; each in
// `after_getopt` (an unknown option, a missing argument) prints getopt's own
// line and then `text`, status 1.
void check_usage(const std::string& program, const std::string& text,
                 const std::vector<std::vector<std::string>>& exact,
                 const std::vector<std::vector<std::string>>& after_getopt);

// Comparator runs: the signature in s.sig, the watermark file in w.wm.
// "program -s @s.sig @w.wm extra..." prints `out` and nothing else, status 0.
tool_case comparison(const std::string& what, const std::string& program, const std::string& signature,
                     const std::string& watermark, const std::vector<std::string>& extra,
                     const std::string& out);
// "program -o @out -s @s.sig @w.wm" refuses with `message`; @out is created and stays empty.
refusal comparison_refusal(const std::string& what, const std::string& program, const std::string& signature,
                           const std::string& watermark, const std::string& message);

void PrintTo(const tool_case& c, std::ostream* os);
void PrintTo(const refusal& c, std::ostream* os);
void PrintTo(const pair_refusal& c, std::ostream* os);

// Names the instances of a parameterised test after their `what`.
struct case_name {
    template <typename Info>
    std::string operator()(const Info& info) const
    {
        return std::string(info.param.what);
    }
};
