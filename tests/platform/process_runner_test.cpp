// Starting real programs: exit statuses, start failures, signals, arguments
// passed without a shell, and the wait surviving interruptions.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "platform/process/spawn_process_runner.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace kestrel {
namespace {

using Kind = ProcessOutcome::Kind;

// `code` is the exit status for Exited, the errno value for a failed start and the signal number
// for Signalled.
struct OutcomeCase {
    const char* name;
    std::string program;
    std::vector<std::string> args;
    Kind kind;
    int code;
};

TEST(SpawnProcessRunner, ReportsHowTheProgramEnded) {
    test::TempDir dir;
    const std::string plainFile = dir.file("not-a-program");
    // The file is a valid shell script, so once it lacks execute permission that is the only
    // reason it cannot start.
    std::ofstream(plainFile) << "#!/bin/sh\nexit 0\n";
    // The mode is set exactly, whatever the umask gave the new file.
    chmod(plainFile.c_str(), 0644);

    // A missing directory on the path also gives ENOENT, and a directory as the program gives
    // EACCES like a file without execute permission; in "killed", `$$` is the shell's own pid, so
    // it ends by SIGKILL instead of exiting.
    const OutcomeCase cases[] = {
        {"exit status", "/bin/sh", {"-c", "exit 3"}, Kind::Exited, 3},
        {"success", "/bin/sh", {"-c", "exit 0"}, Kind::Exited, 0},
        {"missing program", dir.file("snapmate"), {}, Kind::NotFound, ENOENT},
        {"missing directory", dir.file("none/snapmate"), {}, Kind::NotFound, ENOENT},
        {"not executable", plainFile, {}, Kind::NotExecutable, EACCES},
        {"a directory", dir.path().string(), {}, Kind::NotExecutable, EACCES},
        {"killed", "/bin/sh", {"-c", "kill -KILL $$"}, Kind::Signalled, SIGKILL},
    };
    SpawnProcessRunner runner;
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessOutcome outcome = runner.runAndWait(c.program, c.args);
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.code, c.code);
        if (c.kind == Kind::Exited) {
            EXPECT_TRUE(outcome.message.empty());
        } else {
            // For every outcome but a normal exit, the message names the program path it concerns.
            EXPECT_NE(outcome.message.find(c.program), std::string::npos) << outcome.message;
        }
    }
    // Every child was reaped: none is left to wait for.
    int status = 0;
    // With WNOHANG, waitpid returns -1 with ECHILD only when this process has no children at all;
    // an unreaped child would make it return that child's pid instead.
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(SpawnProcessRunner, PassesArgumentsWithoutAShell) {
    test::TempDir dir;
    const std::string out = dir.file("args");
    SpawnProcessRunner runner;
    const ProcessOutcome outcome = runner.runAndWait(
        "/bin/sh", {"-c", "printf '%s|' \"$@\" > \"$0\"", out, "a b", "$HOME", ";ls", "*"});
    ASSERT_TRUE(outcome.exitedWith(0)) << outcome.message;
    const auto bytes = test::fileBytes(out);
    // Each argument arrives as one literal word, followed by the bar that printf adds after it.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "a b|$HOME|;ls|*|");
}

// The handler does nothing; it is installed only so that SIGALRM interrupts system calls instead
// of ending the process.
void onAlarm(int) {}

// A timer interrupts the wait every few milliseconds; the runner keeps
// waiting for the real end instead of giving up early.
TEST(SpawnProcessRunner, WaitSurvivesInterruptingSignals) {
    struct sigaction action {};
    action.sa_handler = onAlarm;  // no SA_RESTART: waitpid fails with EINTR
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);
    // The first alarm comes after 5 ms, then one every 5 ms, so the 0.3 s child run sees about 60
    // interruptions.
    itimerval every5ms{{0, 5000}, {0, 5000}};
    ASSERT_EQ(setitimer(ITIMER_REAL, &every5ms, nullptr), 0);

    SpawnProcessRunner runner;
    const ProcessOutcome outcome = runner.runAndWait("/bin/sh", {"-c", "sleep 0.3; exit 4"});

    // The timer and the old handler are restored before checking, so the alarms do not reach later
    // tests.
    itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    EXPECT_TRUE(outcome.exitedWith(4)) << outcome.message;
}

// Signals this process ignores or blocks are not ignored or blocked in the
// program it starts.
TEST(SpawnProcessRunner, ChildStartsWithDefaultSignals) {
    // An ignored disposition and a blocked mask are both inherited across exec, so the runner
    // itself must reset them in the child.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGTERM, &ignore, &previous), 0);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigset_t previousMask;
    pthread_sigmask(SIG_BLOCK, &blocked, &previousMask);

    SpawnProcessRunner runner;
    // Had TERM stayed ignored or USR1 stayed blocked, the shell would go on to `exit 0` and the
    // outcome would be Exited with 0 instead.
    const ProcessOutcome term = runner.runAndWait("/bin/sh", {"-c", "kill -TERM $$; exit 0"});
    const ProcessOutcome usr1 = runner.runAndWait("/bin/sh", {"-c", "kill -USR1 $$; exit 0"});

    // Mask and disposition are restored before the expectations so later tests start with this
    // process's usual signals.
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    sigaction(SIGTERM, &previous, nullptr);
    EXPECT_EQ(term.kind, Kind::Signalled);
    EXPECT_EQ(term.code, SIGTERM);
    EXPECT_EQ(usr1.kind, Kind::Signalled);
    EXPECT_EQ(usr1.code, SIGUSR1);
}

}  // namespace
}  // namespace kestrel
