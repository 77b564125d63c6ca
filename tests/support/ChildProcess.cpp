/*
 * Starts a program as a child with fork and execve, its standard streams on pipes, files or
 * /dev/null, and lets a test feed its input, read its output, signal it and collect its end.
 * Everything the child needs is built before fork, and the parent keeps the input pipe's write end
 * and the output pipe's read end. Output piles up in m_read across readOutput calls. wait sets the
 * pid to -1, so signal and the destructor skip a reaped child.
 */
#include "support/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qorvane::test {
namespace {

void redirect(const char* path, int fd, int flags)
{
    // Only the dup2 copy, which lacks O_CLOEXEC, survives execve. A failure exits with 127 because
    // the child cannot throw back to the test.
    const int opened = ::open(path, flags | O_CLOEXEC, 0644);
    if (opened < 0 || ::dup2(opened, fd) < 0)
        ::_exit(127);
}

void makePipe(int fds[2])
{
    // Both ends close at execve, so the program holds each pipe only through its standard
    // descriptor and sees end of input once closeInput runs.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a pipe");
}

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    // Resetting to -1 makes repeated closes harmless and ends readOutput's loop.
    fd = -1;
}

} // namespace

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& args, const Options& options)
{
    // Everything the child needs is made before fork: after it, only calls that are safe in a
    // copy of a threaded process.
    std::vector<std::string> argStrings{program.string()};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The test's entries replace inherited ones of the same name: getenv takes the first.
    auto nameOf = [](std::string_view entry) { return entry.substr(0, entry.find('=') + 1); };
    // Names keep their '=', so PATH= never matches a longer name such as PATHEXT=.
    auto setByTest = [&](std::string_view entry) {
        return std::any_of(options.environment.begin(), options.environment.end(),
                           [&](const std::string& own) { return nameOf(own) == nameOf(entry); });
    };
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        if (!setByTest(*e))
            envStrings.emplace_back(*e);
    }
    envStrings.insert(envStrings.end(), options.environment.begin(), options.environment.end());
    // A program started outside a folder with sys.ini keeps its data in the per-user folder:
    // the build's, never the real one of whoever runs the tests.
    const std::string userData = std::string("XDG_DATA_HOME=") + kTestUserData;
    if (!setByTest(userData))
        envStrings.push_back(userData);
    std::vector<char*> envp;
    for (auto& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string dir = options.dir.string();
    const std::string out = options.out.empty() ? "/dev/null" : options.out.string();
    const std::string err = options.err.empty() ? "/dev/null" : options.err.string();
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    if (options.pipeInput)
        makePipe(input);
    if (options.pipeOutput)
        makePipe(output);

    m_pid = ::fork();
    if (m_pid < 0)
        throw std::runtime_error("cannot fork");
    if (m_pid == 0) {
        // The test runner may ignore or block signals; the program starts with the defaults.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
        ::signal(SIGPIPE, SIG_DFL);
        if (options.pipeInput) {
            if (::dup2(input[0], STDIN_FILENO) < 0)
                ::_exit(127);
        } else {
            redirect("/dev/null", STDIN_FILENO, O_RDONLY);
        }
        if (options.pipeOutput) {
            if (::dup2(output[1], STDOUT_FILENO) < 0)
                ::_exit(127);
        } else {
            redirect(out.c_str(), STDOUT_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
        }
        redirect(err.c_str(), STDERR_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
        if (options.addressSpace > 0) {
            const rlimit limit{options.addressSpace, options.addressSpace};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        // This runs after the redirects, so relative out and err paths are taken from the test's
        // folder, not from dir.
        if (::chdir(dir.c_str()) != 0)
            ::_exit(127);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    // If the parent held output[1], readOutput would never see end of output. Pipes that were not
    // requested stay -1.
    closeFd(input[0]);
    closeFd(output[1]);
    m_input = input[1];
    m_output = output[0];
}

ChildProcess::~ChildProcess()
{
    closeFd(m_input);
    closeFd(m_output);
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        wait();
    }
}

bool ChildProcess::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL is for sockets: a pipe whose reader left raises SIGPIPE, ignored here
        // for the write alone.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        sigset_t previous;
        ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
        const ssize_t n = ::write(m_input, bytes.data(), bytes.size());
        const int error = errno;
        // EPIPE leaves a SIGPIPE pending on this thread. Taking it before the old mask returns
        // keeps it from being delivered and, under the default action, from ending the test
        // process.
        if (n < 0 && error == EPIPE) {
            const timespec now{0, 0};
            ::sigtimedwait(&pipeSignal, nullptr, &now); // take the pending signal back
        }
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        // Any error but EINTR, such as EPIPE, or EBADF after closeInput, gives false.
        if (n < 0) {
            if (error == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void ChildProcess::closeInput()
{
    closeFd(m_input);
}

std::string ChildProcess::readOutput(std::size_t atLeast, std::chrono::milliseconds bound)
{
    const auto giveUp = std::chrono::steady_clock::now() + bound;
    // atLeast counts all of m_read, so after 10 bytes came in, readOutput(10) returns at once.
    while (m_output >= 0 && m_read.size() < atLeast) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            giveUp - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd ready{m_output, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char block[1 << 16];
        const ssize_t n = ::read(m_output, block, sizeof block);
        // Zero or an error other than EINTR closes the descriptor, so later calls return m_read at
        // once.
        if (n > 0)
            m_read.append(block, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            closeFd(m_output);
    }
    return m_read;
}

void ChildProcess::signal(int number)
{
    if (m_pid > 0)
        ::kill(m_pid, number);
}

int ChildProcess::wait()
{
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    m_pid = -1;
    // A death by SIGINT gives -2, while an exit with 130 gives 130.
    if (WIFSIGNALED(status))
        return -WTERMSIG(status);
    return WEXITSTATUS(status);
}

} // namespace qorvane::test
