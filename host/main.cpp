#include <fcntl.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "host/Commands.h"
#include "host/Options.h"

namespace {

int runCommand(const std::string& command, const std::vector<std::string>& arguments) {
    if (command == "render") return host::runRender(arguments);
    if (command == "paint") return host::runPaint(arguments);
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(host::kMainHelp, stdout);
        return 0;
    }
    if (command == "--version" || command == "version") {
        std::fputs(host::kVersionLine, stdout);
        return 0;
    }
    host::reportProblem(command.empty() ? "no command given (render or paint)"
                                        : "unknown command '" + command + "' (render or paint)");
    std::fputs(host::kMainHelp, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // A file that outgrows the size limit fails its write like a full disk,
    // instead of the process being killed with the write half done.
    std::signal(SIGXFSZ, SIG_IGN);
    // A standard stream that was closed (">&-") keeps its number taken, by
    // a descriptor that cannot be written: otherwise the first file the run
    // opens would get it, and the summary or a problem would go there.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) open("/dev/null", O_RDONLY | O_CLOEXEC);
    }
    const std::vector<std::string> arguments(argv + (argc > 1 ? 2 : 1), argv + argc);
    int status = 1;
    try {
        status = runCommand(argc > 1 ? argv[1] : "", arguments);
    } catch (const std::bad_alloc&) {
        // Caught here, the run's objects have all been unwound: what it
        // staged is removed and its GL context released, as on any other
        // failure. The places that know what was too large say so first.
        host::reportProblem(
            "out of memory: the surface, the animation or a picture is too large for this machine");
        return 1;
    }
    // What the summary or the help said must have reached its reader.
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        const int reason = errno ? errno : EIO;
        host::reportProblem(std::string("cannot write to standard output: ") +
                            std::strerror(reason));
        return status == 0 ? 1 : status;
    }
    return status;
}
