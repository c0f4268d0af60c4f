/*
 * Starts a program in a child process with its standard output and error on two pipes, gathers
 * both while it runs and reports how it ended. The bytes go from the pipes through a poll loop
 * into the result, and the child is reaped after that loop. A setup step that fails in the child
 * is reported the same way, as text on its error stream and exit code 127.
 */
#include "run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace vumo::testing {
namespace {

// Appends what fd has to text; false at the end of the stream.
bool Drain(int fd, std::string& text) {
    char chunk[4096];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) {
        text.append(chunk, static_cast<size_t>(n));
        return true;
    }
    // An interrupted read keeps the stream open for another try; 0 bytes or another error ends it.
    return n < 0 && errno == EINTR;
}

// _exit skips the exit handlers and stdio buffers copied from the parent, which would otherwise
// act a second time.
[[noreturn]] void ChildFail(const char* what) {
    const std::string line = std::string("run_program: ") + what + "\n";
    (void)!write(STDERR_FILENO, line.data(), line.size());
    _exit(127);
}

}  // namespace

RunResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                     const RunOptions& options) {
    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // The strings must all be in place before argv takes pointers into them, since growing the
    // vector could move them.
    std::vector<std::string> argStore{program.string()};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        // This comes before execv, so a relative program path is resolved against workDir.
        if (!options.workDir.empty() && chdir(options.workDir.c_str()) != 0) ChildFail("chdir");
        for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
        if (options.dropRoot && geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            if (nobody == nullptr) ChildFail("no user nobody");
            // The user id goes last: without root the groups could no longer be changed.
            if (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
                setuid(nobody->pw_uid) != 0) {
                ChildFail("cannot drop root");
            }
        }
        execv(argv[0], argv.data());
        ChildFail("exec");
    }
    // While the parent held a write end itself, reading would never reach the end of the stream.
    close(outPipe[1]);
    close(errPipe[1]);

    RunResult result;
    const auto deadline = std::chrono::steady_clock::now() + options.timeout;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    bool open[2] = {true, true};
    while (open[0] || open[1]) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        // poll ignores an entry with fd -1 and clears its revents, so a finished stream cannot
        // wake the loop over and over.
        for (int i = 0; i < 2; ++i) fds[i].fd = open[i] ? (i == 0 ? outPipe[0] : errPipe[0]) : -1;
        if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            // A closed pipe with nothing left to read may report POLLHUP alone; the read that then
            // returns 0 marks it finished.
            if (open[i] && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                open[i] = Drain(fds[i].fd, i == 0 ? result.out : result.err);
            }
        }
    }
    close(outPipe[0]);
    close(errPipe[0]);

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

TempDir::TempDir() {
    // mkdtemp writes the unique name over the X's in place, so pattern holds the real path
    // afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "vumo-hardening-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    std::filesystem::permissions(
        path_, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                   std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                   std::filesystem::perms::others_exec);
}

TempDir::~TempDir() {
    std::error_code ec;
    // Restore what a test took away, so that everything can be removed.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ec)) {
        // The iterator enters a folder only on its next step, after the folder has got its
        // permissions back.
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream file(path, std::ios::binary);
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace vumo::testing
