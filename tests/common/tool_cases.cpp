/*
 * Runs programs on files in a scratch directory and compares status, output and messages with a
 * table entry. run_case() and run_refusal() share run_in(), which writes the entry's files first
 * and then replaces each @name in the arguments by a path in that directory; expected messages go
 * through the same expansion, so they can name the same files. The other functions build such
 * entries or loop over programs and argument lists. Mismatches are non-fatal, and a trace made by
 * describe() tells which entry they belong to.
 */
#include "tool_cases.h"

#include <cctype>
#include <gtest/gtest.h>

namespace {

bool name_char(char c)
{
    // The cast is needed because isalnum is undefined for negative values other than EOF, which a
    // signed char can hold.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '/' || c == '-';
}

std::vector<std::string> expanded(const std::vector<std::string>& words, const scratch_dir& dir)
{
    std::vector<std::string> out;
    for (const std::string& w : words)
        out.push_back(expand_scratch(w, dir));
    return out;
}

// Writes the case's files and runs the program on the expanded arguments.
tool_result run_in(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<scratch_file>& files, const std::string& input, const scratch_dir& dir)
{
    // The files must exist before the program starts, since the arguments may name them as inputs.
    for (const scratch_file& f : files)
        write_file(dir.file(f.name), f.bytes);
    return run_tool(program, expanded(args, dir), input);
}

std::string describe(const std::string& what, const std::string& program, const std::vector<std::string>& args)
{
    std::string s = what.empty() ? program : what + ": " + program;
    for (const std::string& a : args)
        s += " '" + a + "'";
    return s;
}

}  // namespace

std::string expand_scratch(const std::string& text, const scratch_dir& dir)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '@') {
            out += text[i];
            continue;
        }
        // The name is the longest run of name characters after the @. A full stop directly after a
        // name in a message would be taken as part of it.
        std::size_t end = i + 1;
        while (end < text.size() && name_char(text[end]))
            ++end;
        out += dir.file(text.substr(i + 1, end - i - 1));
        // The loop's own increment then moves to the first character after the name. For "@s.sig"
        // end is 6, i becomes 5 and the loop ends.
        i = end - 1;
    }
    return out;
}

tool_result run_case(const tool_case& c, const scratch_dir& dir)
{
    SCOPED_TRACE(describe(c.what, c.program, c.args));
    const tool_result r = run_in(c.program, c.args, c.files, c.input, dir);
    EXPECT_EQ(r.status, c.status);
    // Standard output is compared as it stands; only the expected error text has its @names
    // expanded.
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, expand_scratch(c.err, dir));
    return r;
}

tool_result run_case(const tool_case& c)
{
    // The directory is local to this call. A caller that wants to share one between runs, or to
    // look into it later, uses the overload above.
    const scratch_dir dir;
    return run_case(c, dir);
}

tool_result run_refusal(const refusal& c, const scratch_dir& dir)
{
    SCOPED_TRACE(describe(c.what, c.program, c.args));
    const tool_result r = run_in(c.program, c.args, c.files, c.input, dir);
    EXPECT_EQ(r.status, c.status);
    // A refused run must leave standard output empty, whatever form its message takes.
    EXPECT_EQ(r.out, "");
    const std::string message = expand_scratch(c.message, dir);
    switch (c.form) {
    case message_form::whole: EXPECT_EQ(r.err, c.program + ": " + message); break;
    case message_form::bare: EXPECT_EQ(r.err, message); break;
    // Allows other text before the message, so only the end of the error output is compared.
    case message_form::last_line: {
        const std::string want = c.program + ": " + message;
        EXPECT_GE(r.err.size(), want.size()) << r.err;
        // Without this test the unsigned subtraction would wrap for a short output and substr
        // would throw, hiding the failure reported above.
        if (r.err.size() >= want.size()) {
            EXPECT_EQ(r.err.substr(r.err.size() - want.size()), want);
        }
        break;
    }
    }
    // Looks for each -o that has an argument after it. Writing i + 1 < size() also holds for an
    // empty list, where size() - 1 would wrap.
    for (std::size_t i = 0; i + 1 < c.args.size(); ++i) {
        if (c.args[i] != "-o")
            continue;
        const std::string out = expand_scratch(c.args[i + 1], dir);
        if (c.output_created) {
            EXPECT_TRUE(file_exists(out)) << out;
        }
        // When output_created is not set, the file may be missing or empty; content in it is a
        // failure either way.
        if (file_exists(out)) {
            EXPECT_EQ(read_file(out), "") << out;
        }
    }
    return r;
}

tool_result run_refusal(const refusal& c)
{
    const scratch_dir dir;
    return run_refusal(c, dir);
}

refusal output_refusal(const std::string& what, const std::string& program, const std::vector<std::string>& args,
                       const std::string& message, const std::vector<scratch_file>& files)
{
    // The option goes before the caller's arguments, and @out is the name that run_refusal() later
    // checks for an empty file.
    std::vector<std::string> all = {"-o", "@out"};
    all.insert(all.end(), args.begin(), args.end());
    return {.what = what,
            .program = program,
            .args = all,
            .message = message,
            .files = files,
            .form = message_form::last_line,
            .output_created = true};
}

void run_pair_refusal(const pair_refusal& c, const std::string& embedder, const std::string& extractor)
{
    for (const std::string& program : {embedder, extractor}) {
        // The extractor's own message counts only if one is given; otherwise both programs must
        // refuse with the same text.
        const bool own_text = program == extractor && !c.extract_message.empty();
        run_refusal({.what = c.what,
                     .program = program,
                     .args = c.args,
                     .message = own_text ? c.extract_message : c.message,
                     .files = {{"s.sig", c.signature}, {"in.pgm", c.image}}});
    }
}

void check_usage(const std::string& program, const std::string& text,
                 const std::vector<std::vector<std::string>>& exact,
                 const std::vector<std::vector<std::string>>& after_getopt)
{
    for (const auto& args : exact) {
        SCOPED_TRACE(describe("usage", program, args));
        const tool_result r = run_tool(program, args);
        // Only a first argument of -h or -? counts as asking for help and expects status 0; an
        // empty list is an error with status 1.
        const bool requested = !args.empty() && (args[0] == "-h" || args[0] == "-?");
        EXPECT_EQ(r.status, requested ? 0 : 1);
        EXPECT_EQ(r.err, text);
        EXPECT_EQ(r.out, "");
    }
    for (const auto& args : after_getopt) {
        SCOPED_TRACE(describe("usage", program, args));
        const tool_result r = run_tool(program, args);
        EXPECT_EQ(r.status, 1);
        // Strictly longer, because a message must come before the usage text, which the next check
        // wants at the very end.
        EXPECT_GT(r.err.size(), text.size());
        EXPECT_TRUE(r.err.ends_with(text)) << r.err;
    }
}

tool_case comparison(const std::string& what, const std::string& program, const std::string& signature,
                     const std::string& watermark, const std::vector<std::string>& extra,
                     const std::string& out)
{
    std::vector<std::string> args = {"-s", "@s.sig", "@w.wm"};
    args.insert(args.end(), extra.begin(), extra.end());
    return {.what = what,
            .program = program,
            .args = args,
            .files = {{"s.sig", signature}, {"w.wm", watermark}},
            .out = out};
}

refusal comparison_refusal(const std::string& what, const std::string& program, const std::string& signature,
                           const std::string& watermark, const std::string& message)
{
    // Unlike output_refusal(), this leaves form at its default and supplies the two input files
    // itself.
    return {.what = what,
            .program = program,
            .args = {"-o", "@out", "-s", "@s.sig", "@w.wm"},
            .message = message,
            .files = {{"s.sig", signature}, {"w.wm", watermark}},
            .output_created = true};
}

// GoogleTest finds PrintTo by argument-dependent lookup, so these must stay in the namespace of
// their types, outside the unnamed one above.
void PrintTo(const tool_case& c, std::ostream* os) { *os << describe(c.what, c.program, c.args); }
void PrintTo(const refusal& c, std::ostream* os) { *os << describe(c.what, c.program, c.args); }
void PrintTo(const pair_refusal& c, std::ostream* os) { *os << c.what; }
