// render with several photographs: each is rendered by a program of its own,
// several at once, and the batch shows one bar and one line a photograph.
//
// A render runs in a child process, not in a thread: the plug-in and the
// engine keep process-wide state (the texture map, the timer and matrix
// statics, the random generator, the animation manager) that they write
// without locking, so two scenes in one process would paint into each
// other, whatever EGL and Mesa allow. A process also gets its own EGL
// display and context, and a crash takes only its own photograph with it.

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/BatchProgress.h"
#include "host/Commands.h"
#include "host/Gestures.h"
#include "host/Options.h"
#include "host/Outputs.h"
#include "host/ProgressBar.h"
#include "host/StopSignals.h"

extern char** environ;

namespace host {
namespace {

bool isFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool hasPictureExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    std::string extension = name.substr(dot + 1);
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension == "png" || extension == "jpg" || extension == "jpeg" || extension == "webp";
}

// The photographs named, a folder standing for the pictures in it (by
// name, sorted; hidden files and other kinds left alone).
bool listPhotographs(const std::vector<std::string>& given, std::vector<std::string>& photographs,
                     std::string& error) {
    for (const std::string& path : given) {
        if (!isFolder(path)) {
            photographs.push_back(path);
            continue;
        }
        DIR* dir = opendir(path.c_str());
        if (!dir) {
            error = "cannot read folder '" + path + "': " + std::strerror(errno);
            return false;
        }
        std::vector<std::string> names;
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name[0] != '.' && hasPictureExtension(name) && !isFolder(path + "/" + name))
                names.push_back(name);
        }
        closedir(dir);
        if (names.empty()) {
            error = "folder '" + path + "' holds no PNG, JPEG or WebP picture";
            return false;
        }
        std::sort(names.begin(), names.end());
        const std::string prefix = path.back() == '/' ? path : path + "/";
        for (const std::string& name : names) photographs.push_back(prefix + name);
    }
    return true;
}

std::string baseName(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

struct Job {
    std::string photograph;
    std::string folder;
    pid_t pid = -1;
    int outputFd = -1;    // the render's standard output and error
    int progressFd = -1;  // its progress lines
    std::string output;
    std::string progressLine;
    bool done = false;
    int status = 0;
};

// The environment of a render: this one's, with the rasterizer's threads
// set to the render's share of the CPUs unless the user set them.
std::vector<std::string> renderEnvironment(long threads) {
    std::vector<std::string> environment;
    bool userSet = false;
    for (char** e = environ; *e; ++e) {
        environment.push_back(*e);
        userSet = userSet || std::strncmp(*e, "LP_NUM_THREADS=", 15) == 0;
    }
    if (!userSet) environment.push_back("LP_NUM_THREADS=" + std::to_string(threads));
    return environment;
}

bool startJob(const RenderOptions& options, const std::string& program,
              std::vector<std::string>& environment, Job& job, std::string& error) {
    int output[2], progress[2];
    if (pipe2(output, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    if (pipe2(progress, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        close(output[0]);
        close(output[1]);
        return false;
    }
    std::vector<std::string> arguments = {program, "render"};
    arguments.insert(arguments.end(), options.passOn.begin(), options.passOn.end());
    arguments.insert(arguments.end(), {"--bg", job.photograph, "--out", job.folder, "--quiet",
                                       "--progress-fd", "3"});
    if (!options.video.empty())
        arguments.insert(arguments.end(), {"--video", job.folder + "/" + baseName(options.video)});
    if (!options.gif.empty())
        arguments.insert(arguments.end(), {"--gif", job.folder + "/" + baseName(options.gif)});
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, progress[1], 3);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int spawned =
        posix_spawn(&job.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    close(progress[1]);
    if (spawned != 0) {
        close(output[0]);
        close(progress[0]);
        error = "cannot start '" + program + "': " + std::strerror(spawned);
        return false;
    }
    job.outputFd = output[0];
    job.progressFd = progress[0];
    return true;
}

// Reads what is there; false at the end of the stream.
bool drain(int fd, std::string& into) {
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
        into.append(buffer, size_t(n));
        return true;
    }
    return n < 0 && (errno == EINTR || errno == EAGAIN);
}

void takeProgress(Job& job, size_t index, BatchProgress& progress) {
    size_t end;
    while ((end = job.progressLine.find('\n')) != std::string::npos) {
        long frame = 0, total = 0;
        int settling = 0;
        if (std::sscanf(job.progressLine.c_str(), "%ld %ld %d", &frame, &total, &settling) == 3 &&
            total > 0) {
            progress.report(index, frame, total, settling != 0);
        }
        job.progressLine.erase(0, end + 1);
    }
}

// The line that a render's output gives for the batch: its summary, or
// its problem without the program's name.
std::string lineOf(const std::string& output, const char* prefix, bool keepPrefix) {
    size_t at = output.find(prefix);
    if (at == std::string::npos) return "";
    if (!keepPrefix) at += std::strlen(prefix);
    const size_t end = output.find('\n', at);
    return output.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace

bool isBatch(const RenderOptions& options) {
    const auto& given = options.common.backgrounds;
    return given.size() > 1 || (given.size() == 1 && isFolder(given[0]));
}

int runBatch(const RenderOptions& options) {
    std::string error;
    if (options.toStandardOutput()) {
        reportProblem(
            "option --out: several photographs need an output folder, not standard output");
        return 2;
    }
    // Each render writes its movies into its own folder under their names.
    for (const std::string* movie : {&options.video, &options.gif}) {
        if (!movie->empty() && !isPlainName(baseName(*movie))) {
            reportProblem(std::string("option ") + (movie == &options.video ? "--video" : "--gif") +
                          ": '" + *movie + "' names no file for each photograph's folder");
            return 2;
        }
    }
    std::vector<std::string> photographs;
    if (!listPhotographs(options.common.backgrounds, photographs, error)) {
        reportProblem(error);
        return 1;
    }
    // What every render would refuse alike is refused once.
    if (!options.gestures.empty()) {
        GestureScript script;
        if (!loadGestureFile(options.gestures, script, error)) {
            reportProblem(error);
            return 1;
        }
    }
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        reportProblem(std::string("cannot find this program to run it again: ") +
                      std::strerror(errno));
        return 1;
    }
    const std::string program(self, size_t(length));

    watchStopSignals();
    // The batch's folder is made (and, if nothing comes of the batch,
    // removed) here, so that renders that start together do not race to
    // make it; each render commits its own folder in it.
    OutputSet outputs;
    if (!outputs.begin(options.out, error)) {
        reportProblem(error);
        return 1;
    }
    const std::vector<std::string> names = resultFolderNames(photographs);
    std::vector<Job> jobs(photographs.size());
    for (size_t i = 0; i < jobs.size(); ++i) {
        // Whatever the photographs are called, every render writes inside
        // --out, each into a folder of its own.
        if (!isPlainName(names[i])) {
            reportProblem("'" + photographs[i] + "' gives no folder name inside --out");
            return 1;
        }
        jobs[i].photograph = photographs[i];
        jobs[i].folder = outputs.path(names[i]);
    }
    const CpuShare share = shareCpus(usableCpus(), options.jobs, jobs.size());
    const size_t parallel = share.jobs;
    std::vector<std::string> environment = renderEnvironment(share.threads);
    BatchProgress progress(jobs.size(), options.frames);
    const auto started = std::chrono::steady_clock::now();

    ProgressBar bar(!options.quiet && isatty(STDERR_FILENO));
    size_t next = 0, finished = 0, running = 0;
    int failures = 0;
    int stopping = 0;
    while (finished < jobs.size()) {
        if (!stopping && (stopping = stopSignal()) != 0) {
            for (Job& job : jobs) {
                if (job.pid > 0 && !job.done) kill(job.pid, stopping);
            }
        }
        while (!stopping && running < parallel && next < jobs.size()) {
            Job& job = jobs[next++];
            if (!startJob(options, program, environment, job, error)) {
                bar.clear();
                reportProblem(job.photograph + ": " + error);
                job.done = true;
                ++failures;
                ++finished;
                continue;
            }
            ++running;
        }
        if (stopping && running == 0) break;

        std::vector<pollfd> watched;
        for (Job& job : jobs) {
            if (job.outputFd >= 0) watched.push_back({job.outputFd, POLLIN, 0});
            if (job.progressFd >= 0) watched.push_back({job.progressFd, POLLIN, 0});
        }
        if (!watched.empty() && poll(watched.data(), watched.size(), 100) < 0 && errno != EINTR)
            break;
        for (Job& job : jobs) {
            for (const pollfd& p : watched) {
                if (!p.revents) continue;
                if (p.fd == job.outputFd && !drain(job.outputFd, job.output)) {
                    close(job.outputFd);
                    job.outputFd = -1;
                } else if (p.fd == job.progressFd) {
                    if (!drain(job.progressFd, job.progressLine)) {
                        close(job.progressFd);
                        job.progressFd = -1;
                    }
                    takeProgress(job, size_t(&job - jobs.data()), progress);
                }
            }
            if (job.pid <= 0 || job.done || job.outputFd >= 0 || job.progressFd >= 0) continue;
            // Both streams are through: the render has ended or is ending.
            while (waitpid(job.pid, &job.status, 0) < 0 && errno == EINTR) {}
            job.done = true;
            ++finished;
            --running;
            const bool ok = WIFEXITED(job.status) && WEXITSTATUS(job.status) == 0;
            long frames = -1;
            if (!ok ||
                std::sscanf(lineOf(job.output, "rendered ", false).c_str(), "%ld", &frames) != 1)
                frames = -1;
            progress.finish(size_t(&job - jobs.data()), frames);
            bar.clear();
            if (ok) {
                std::printf("%s: %s -> %s/\n", job.photograph.c_str(),
                            lineOf(job.output, "rendered ", true).c_str(), job.folder.c_str());
                std::fflush(stdout);
            } else {
                ++failures;
                std::string problem = lineOf(job.output, "watercolor-host: ", false);
                if (problem.empty()) {
                    problem = WIFSIGNALED(job.status) ? std::string("the render ended by signal ") +
                                                            std::to_string(WTERMSIG(job.status))
                                                      : "the render failed";
                }
                if (!stopping) reportProblem(job.photograph + ": " + problem + " (skipped)");
            }
        }
        if (bar.due()) {
            const double elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            bar.show(progress.fraction(), progress.line(running, elapsed));
        }
    }
    bar.clear();
    if (stopping) {
        outputs.abandon();
        reportProblem(std::string("stopped by ") + stopSignalName(stopping) +
                      "; photographs not finished were not written");
        return 128 + stopping;
    }
    const size_t rendered = jobs.size() - size_t(failures);
    if (rendered == 0) {
        outputs.abandon();
    } else if (!outputs.commit(error)) {
        reportProblem(error);
        return 1;
    }
    const char* userThreads = std::getenv("LP_NUM_THREADS");
    const std::string threads = userThreads ? userThreads : std::to_string(share.threads);
    std::printf(
        "rendered %zu of %zu photographs into %s/ (%zu at once, %s rasterizer thread%s each)\n",
        rendered, jobs.size(), options.out.c_str(), parallel, threads.c_str(),
        threads == "1" ? "" : "s");
    return failures ? 1 : 0;
}

}  // namespace host
