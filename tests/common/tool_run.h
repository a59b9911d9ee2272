// Helpers of the program tests: run a built program with arguments and
// standard input, and collect its status, standard output and standard error.
#pragma once

#include <string>
#include <vector>

struct tool_result {
    int status = -1;      // exit status, or 128 + signal number
    std::string out;      // standard output, byte for byte
    std::string err;      // standard error
};

// Runs program `name` from the build's bin folder with argv[0] = name (so
// messages begin "name: "), the given arguments and standard input bytes.
// `cwd`, when not empty, is the working folder of the run.
tool_result run_tool(const std::string& name, const std::vector<std::string>& args,
                     const std::string& input = "", const std::string& cwd = "");

// Full path of a built program.
std::string tool_path(const std::string& name);
// Full path below the project's data folder (data/images/camera.pgm, ...).
std::string data_path(const std::string& rel);
// Full path below the tests folder (fixtures).
std::string test_path(const std::string& rel);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);

// A fresh folder removed with everything in it when the object goes.
class scratch_dir {
public:
    scratch_dir();
    ~scratch_dir();
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
