/*
 * Starts child processes for the tests and gathers what they leave: exit codes, captured output,
 * files and pictures. RunProgram blocks: it forks, drains two pipes until both close or the
 * deadline passes, then reaps the child. Spawn returns at once with the output going to files, and
 * its caller later ends or reaps the child through WaitFor or Stop. Sandbox ties a scratch folder
 * to the running test, and its RunScript writes the script there before handing over to
 * RunProgram.
 */
#include "tests/support/program.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace vumo::test {
namespace {

namespace fs = std::filesystem;

// Appends what fd has to text; false at the end of the stream.
bool Drain(int fd, std::string& text) {
    char chunk[4096];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) {
        text.append(chunk, static_cast<size_t>(n));
        return true;
    }
    // An interrupted read leaves the stream open, so the caller polls again; zero bytes or another
    // error closes it.
    return n < 0 && errno == EINTR;
}

// Called in the child once standard error is the pipe, so the message ends up in RunResult::err
// next to exit code 127.
[[noreturn]] void ChildFail(const char* what) {
    const std::string line = std::string("run_program: ") + what + "\n";
    (void)!write(STDERR_FILENO, line.data(), line.size());
    // _exit skips the exit handlers and stdio buffers inherited from the test process, which must
    // not run or be flushed a second time.
    _exit(127);
}

// Runs in the child after fork, so the test's own environment stays as it was. Words apply in
// order and a later one wins; the first equals sign splits, so "A=b=c" sets A to "b=c".
void ApplyEnvironment(const std::vector<std::string>& env) {
    unsetenv("VUMO_SCRIPT");
    unsetenv("VUMO_WINDOWED");
    for (const std::string& word : env) {
        const size_t equals = word.find('=');
        if (!word.empty() && word[0] == '-') {
            unsetenv(word.c_str() + 1);
        } else if (equals != std::string::npos) {
            setenv(word.substr(0, equals).c_str(), word.c_str() + equals + 1, 1);
        }
    }
}

void DropRoot() {
    if (geteuid() != 0) return;
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) ChildFail("no user nobody");
    // The user id goes last: without root the process could no longer change its groups.
    if (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) {
        ChildFail("cannot drop root");
    }
}

int OpenForWriting(const fs::path& path) {
    return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
}

// Parameterized tests have slashes in their names, which would turn the folder name into a path
// whose parents do not exist.
std::string TestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info != nullptr ? std::string(info->test_suite_name()) + "_" + info->name()
                                       : std::string("suite");
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    return name;
}

}  // namespace

RunResult RunProgram(const fs::path& program, const std::vector<std::string>& args,
                     const RunOptions& options) {
    int outPipe[2], errPipe[2];
    // Close-on-exec keeps the original pipe ends out of the program; the dup2 copies on 1 and 2 do
    // not inherit the flag and stay open.
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // argv points into these strings, so argStore must be complete before the pointers are taken;
    // growing it later would leave them dangling.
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
        if (!options.workDir.empty() && chdir(options.workDir.c_str()) != 0) ChildFail("chdir");
        ApplyEnvironment(options.env);
        if (options.dropRoot) DropRoot();
        execv(argv[0], argv.data());
        ChildFail("exec");
    }
    // The parent must give up its write ends, or the pipes would never report end of stream and
    // every run would last until the deadline.
    close(outPipe[1]);
    close(errPipe[1]);

    RunResult result;
    const auto deadline = std::chrono::steady_clock::now() + options.timeout;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    bool open[2] = {true, true};
    // Both streams are read in turn, so a program that fills one pipe while the other is quiet
    // does not block. A descendant that keeps a pipe open holds the loop until the deadline.
    while (open[0] || open[1]) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        // poll skips negative descriptors; a finished stream left in the set would report its
        // hang-up at once, over and over.
        for (int i = 0; i < 2; ++i) fds[i].fd = open[i] ? (i == 0 ? outPipe[0] : errPipe[0]) : -1;
        if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            // A hang-up can arrive with data still in the pipe, so it leads to a read as well; the
            // stream closes when that read returns zero.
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
    if (WIFEXITED(status)) result.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
        // Signal 11 gives 1011, out of reach of real exit codes, which end at 255.
        result.code = 1000 + result.signal;
    }
    // Comes last to override the 1009 that the time limit's own SIGKILL would leave.
    if (result.timedOut) result.code = -1;
    return result;
}

pid_t Spawn(const std::vector<std::string>& argv, const fs::path& dir, const fs::path& outPath,
            const fs::path& errPath, const std::vector<std::string>& env, const fs::path& fd3Path) {
    const pid_t pid = fork();
    // Both the parent and a failed fork (-1) leave here; the rest runs in the child. It exits with
    // 126 when dir cannot be entered and 127 when the program cannot be started.
    if (pid != 0) return pid;
    if (chdir(dir.c_str()) != 0) _exit(126);
    // Opened after chdir, so relative output paths are taken from dir.
    const int out = OpenForWriting(outPath);
    dup2(out, STDOUT_FILENO);
    // A shared log needs one open file: the copies share its write position, while two separate
    // opens would overwrite each other from the start.
    dup2(errPath == outPath ? out : OpenForWriting(errPath), STDERR_FILENO);
    if (!fd3Path.empty()) dup2(OpenForWriting(fd3Path), 3);
    // Before execvp, so that a PATH given in env already decides where the program is found.
    ApplyEnvironment(env);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// pid must be a child not yet reaped. The status can be collected once: after a call has returned
// it, another call for the same pid gives -1 as if it still ran. A zero timeout still looks once.
int WaitFor(pid_t pid, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    do {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return -1;
}

// Lets a test hold back a signal until the handler is in place; before that the signal would take
// its default action.
bool AwaitCaughtSignals(pid_t pid, const std::vector<int>& signals,
                        std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    const fs::path status = "/proc/" + std::to_string(pid) + "/status";
    do {
        // "SigCgt:\t0000000000004003": bit N - 1 stands for signal N.
        std::ifstream file(status);
        std::string line;
        uint64_t caught = 0;
        bool zombie = false;
        while (std::getline(file, line)) {
            if (line.starts_with("State:\tZ")) zombie = true;
            if (line.starts_with("SigCgt:")) caught = std::stoull(line.substr(7), nullptr, 16);
        }
        // Reading to the end sets eof; a file that could not be opened never gets there.
        if (!file.eof() || zombie) return false;  // gone, or ended and not yet waited for
        // With the mask 4003, bits 0, 1 and 14 are set, so signals 1, 2 and 15 count as caught.
        if (std::all_of(signals.begin(), signals.end(),
                        [&](int s) { return (caught >> (s - 1) & 1) != 0; })) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

void Stop(pid_t pid) {
    // The probe reaps a child that has already ended, so its number is not signalled. Zero and
    // negative ids are kept from kill, where they address whole groups of processes.
    if (pid <= 0 || WaitFor(pid, std::chrono::milliseconds(0)) != -1) return;
    kill(pid, SIGTERM);
    if (WaitFor(pid, std::chrono::seconds(5)) == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

bool OnPath(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// A missing file reads as empty text, which callers that poll for a file rely on.
std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& content) {
    std::ofstream file(path, std::ios::binary);
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

Sandbox::Sandbox() {
    // mkdtemp replaces the X letters in place, so pattern then holds the real folder name.
    std::string pattern = fs::temp_directory_path() / ("vumo_" + TestName() + "_XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    // mkdtemp makes the folder for its owner alone; another user needs read and search rights.
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
}

Sandbox::~Sandbox() {
    if (::testing::Test::HasFailure()) return;
    std::error_code ec;
    // Restore what a test took away, so that everything can be removed.
    for (const auto& entry : fs::recursive_directory_iterator(dir_, ec)) {
        // The rights are added before the iterator steps into the entry, so a locked folder can
        // still be walked. Errors go to ec because a destructor must not throw.
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(dir_, ec);
}

RunResult Sandbox::RunScript(const fs::path& program, const std::string& script,
                             const std::vector<std::string>& args,
                             const std::vector<std::string>& env, const fs::path& workDir) const {
    RunOptions options;
    options.workDir = workDir.empty() ? dir_ : workDir;
    WriteFile(options.workDir / "run.txt", script);
    options.env = env;
    // Added last, so it wins over a VUMO_SCRIPT in env. The bare name works because RunProgram
    // enters workDir first.
    options.env.push_back("VUMO_SCRIPT=run.txt");
    return RunProgram(program, args, options);
}

Shot ReadShot(const fs::path& path) {
    Shot shot;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << "cannot read " << path << ": " << image.message;
        return shot;
    }
    // Set before the buffer is sized: PNG_IMAGE_SIZE depends on the format, and libpng converts to
    // it while reading.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        ADD_FAILURE() << "cannot decode " << path << ": " << image.message;
        return shot;
    }
    shot.width = static_cast<int>(image.width);
    shot.height = static_cast<int>(image.height);
    shot.pixels.resize(static_cast<size_t>(shot.width) * shot.height);
    for (size_t i = 0; i < shot.pixels.size(); ++i) {
        // A five-bit 19 was widened to 156, and 156 >> 3 is 19 again.
        shot.pixels[i] = To565(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    }
    return shot;
}

}  // namespace vumo::test
