/*
 * Prepares test files by copying a built program, or by running ki_sig_gen and then ki_embed on
 * the signature it wrote.
 */
#include "fixtures.h"

#include <filesystem>
#include <gtest/gtest.h>

std::string copy_program(const std::string& name, const scratch_dir& dir)
{
    const std::string copy = dir.file(name);
    // copy_file throws when the target already exists.
    std::filesystem::copy_file(tool_path(name), copy);
    return copy;
}

std::string marked_camera(const scratch_dir& dir)
{
    const std::string filter = tool_path("filter.dat");
    const std::string sig = dir.file("camera.kisg");
    const std::string marked = dir.file("camera_marked.pgm");
    const tool_result s = run_tool("ki_sig_gen", {"-S", "7", "-n", "1000", "-F", filter, "-o", sig});
    // EXPECT_EQ does not stop the function, so the embedding still runs after a failure here.
    EXPECT_EQ(s.status, 0) << s.err;
    const tool_result e =
        run_tool("ki_embed", {"-s", sig, "-F", filter, "-o", marked, data_path("images/camera.pgm")});
    EXPECT_EQ(e.status, 0) << e.err;
    return marked;
}
