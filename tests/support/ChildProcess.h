#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "support/Sanitizers.h"

namespace qorvane::test {

/// The built command-line program, for the tests that need a real process: signals, exit
/// codes, files left behind, pipes.
inline const std::filesystem::path kQorvaneBinary = QORVANE_BINARY;
/// The per-user data folder's parent ($XDG_DATA_HOME) of every child, unless a test sets its
/// own: a folder of the build.
inline constexpr const char* kTestUserData = QORVANE_TEST_USER_DATA;

/// A program started as a child process. Standard input is /dev/null or a pipe the test
/// writes; standard output goes to a pipe the test reads, a file, or /dev/null; standard error
/// to a file or /dev/null.
class ChildProcess {
public:
    struct Options {
        std::filesystem::path dir = ".";           ///< where it starts
        std::vector<std::string> environment = {}; ///< "NAME=value" entries over this one's
        bool pipeInput = false;                    ///< standard input from write()
        bool pipeOutput = false;                   ///< standard output to readOutput()
        std::filesystem::path out = {};            ///< else standard output goes here
        std::filesystem::path err = {};            ///< standard error
        std::size_t addressSpace = 0;              ///< a limit on its memory (RLIMIT_AS), if set
    };

    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                 const Options& options);
    /// Kills and reaps a child still running.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    /// Writes to its standard input; false once it stopped reading.
    bool write(std::string_view bytes);
    /// Ends its standard input.
    void closeInput();
    /// Reads its standard output until `atLeast` bytes came in all, the output ended or
    /// `bound` passed (a bound against a hang, not a measure). Returns all read so far.
    std::string readOutput(std::size_t atLeast,
                           std::chrono::milliseconds bound = std::chrono::seconds(30));

    void signal(int number);
    /// Waits for the end: the exit code, or minus the signal that ended the process (a shell
    /// would say 130 for both an exit with 130 and death by SIGINT; the tests must not).
    int wait();

private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    std::string m_read;
};

} // namespace qorvane::test
