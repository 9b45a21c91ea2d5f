#include <cstdio>
#include <string>
#include <vector>

#include "host/Commands.h"
#include "host/Options.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + (argc > 1 ? 2 : 1), argv + argc);
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "render") return host::runRender(arguments);
    if (command == "paint") return host::runPaint(arguments);
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(host::kMainHelp, stdout);
        return 0;
    }
    host::reportProblem(command.empty() ? "no command given (render or paint)"
                                        : "unknown command '" + command + "' (render or paint)");
    std::fputs(host::kMainHelp, stderr);
    return 2;
}
