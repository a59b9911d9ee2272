/*
 * Starts a child process with its three standard streams on pipes, then gathers what it writes and
 * how it ended. run_tool creates the pipes, spawns the child, closes the child's ends in the
 * parent, lets pump move the data until both outputs reach end of file, and then waits for the
 * status. That order matters: a write end left open in the parent would keep pump waiting forever.
 * Set-up failures are thrown as exceptions, while the child's own failures come back in the
 * result's status.
 */
#include "tool_run.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

std::string tool_path(const std::string& name) { return std::string(PGM_WATERMARK_BIN_DIR) + "/" + name; }
std::string data_path(const std::string& rel) { return std::string(PGM_WATERMARK_DATA_DIR) + "/" + rel; }
std::string test_path(const std::string& rel) { return std::string(PGM_WATERMARK_TEST_DIR) + "/" + rel; }

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

bool file_exists(const std::string& path) { return std::filesystem::exists(path); }

scratch_dir::scratch_dir()
{
    // mkdtemp overwrites the six X's in place, so the string must be writable and path_ is taken
    // after the call.
    std::string tmpl = (std::filesystem::temp_directory_path() / "wmtest.XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

scratch_dir::~scratch_dir()
{
    // The error_code overload reports a failed removal instead of throwing, since an exception
    // leaving a destructor would end the test process.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

namespace {

struct pipe_pair {
    // -1 marks an end as closed, so pump, run_tool and the destructor can each close it without
    // closing a reused descriptor.
    int fd[2] = {-1, -1};
    pipe_pair()
    {
        if (pipe(fd) != 0)
            throw std::runtime_error("pipe failed");
    }
    ~pipe_pair()
    {
        close_read();
        close_write();
    }
    void close_read()
    {
        if (fd[0] >= 0) close(fd[0]);
        fd[0] = -1;
    }
    void close_write()
    {
        if (fd[1] >= 0) close(fd[1]);
        fd[1] = -1;
    }
};

// Feeds the input and drains both outputs together, so that no pipe fills up.
void pump(pipe_pair& in, pipe_pair& out, pipe_pair& err, const std::string& input, tool_result& r)
{
    size_t sent = 0;
    if (input.empty())
        in.close_write();
    char buf[65536];
    while (out.fd[0] >= 0 || err.fd[0] >= 0) {
        pollfd fds[3];
        int n = 0;
        // Closed streams are left out of fds, so which maps a slot back to its stream: 0 input, 1
        // output, 2 error.
        int which[3];
        if (in.fd[1] >= 0) { fds[n] = {in.fd[1], POLLOUT, 0}; which[n++] = 0; }
        if (out.fd[0] >= 0) { fds[n] = {out.fd[0], POLLIN, 0}; which[n++] = 1; }
        if (err.fd[0] >= 0) { fds[n] = {err.fd[0], POLLIN, 0}; which[n++] = 2; }
        if (poll(fds, static_cast<nfds_t>(n), -1) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("poll failed");
        }
        for (int i = 0; i < n; ++i) {
            // A hang-up or error also sets revents; it then shows as a read of 0 bytes or a failed
            // write below.
            if (fds[i].revents == 0) continue;
            if (which[i] == 0) {
                const ssize_t w = write(in.fd[1], input.data() + sent, input.size() - sent);
                if (w < 0) {
                    in.close_write();  // the program stopped reading
                } else {
                    sent += static_cast<size_t>(w);
                    if (sent == input.size()) in.close_write();
                }
            } else {
                pipe_pair& p = which[i] == 1 ? out : err;
                const ssize_t got = read(p.fd[0], buf, sizeof buf);
                if (got <= 0) p.close_read();
                else (which[i] == 1 ? r.out : r.err).append(buf, static_cast<size_t>(got));
            }
        }
    }
}

}  // namespace

tool_result run_tool(const std::string& name, const std::vector<std::string>& args,
                     const std::string& input, const std::string& cwd)
{
    // A program that stops reading early must not kill the test with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    pipe_pair in, out, err;

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in.fd[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out.fd[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err.fd[1], 2);
    // The actions run in the child in the order added, so the closes follow the dup2 calls. A
    // child keeping in.fd[1] would never see the end of its own input.
    for (int fd : {in.fd[0], in.fd[1], out.fd[0], out.fd[1], err.fd[0], err.fd[1]})
        posix_spawn_file_actions_addclose(&fa, fd);
    if (!cwd.empty())
        posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());

    // argv points into these strings, so words must not grow or go away before the spawn.
    std::vector<std::string> words{name};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    const std::string path = tool_path(name);
    pid_t pid = 0;
    // posix_spawn returns the error number itself, hence strerror(rc) and not errno.
    const int rc = posix_spawn(&pid, path.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0)
        throw std::runtime_error("cannot start " + path + ": " + std::strerror(rc));
    in.close_read();
    out.close_write();
    err.close_write();

    tool_result r;
    pump(in, out, err, input, r);
    int ws = 0;
    while (waitpid(pid, &ws, 0) < 0 && errno == EINTR) {}
    // A child killed by signal 11 gives 139, which stays apart from small exit statuses.
    r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
    return r;
}
