// Runs a command and prints its wall-clock time in seconds and its peak
// resident memory in KiB, then its exit status and the processor time of all
// its threads (user and system) in seconds:
//
//   pivaro-bench-measure OUT ERR -- PROGRAM ARG...
//
// The command's standard output goes to OUT and its error output to ERR.
// A benchmark tool for Linux, not part of the program.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool Redirect(const char* path, int fd)
{
    const int file = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0)
        return false;
    const bool ok = dup2(file, fd) >= 0;
    close(file);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5 || std::strcmp(argv[3], "--") != 0) {
        std::fprintf(stderr, "usage: pivaro-bench-measure OUT ERR -- PROGRAM ARG...\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return 2;
    }
    if (child == 0) {
        if (!Redirect(argv[1], STDOUT_FILENO) || !Redirect(argv[2], STDERR_FILENO))
            _exit(126);
        execvp(argv[4], argv + 4);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::perror("wait4");
            return 2;
        }
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    std::printf("%.4f %ld %d %.3f\n", elapsed.count(), usage.ru_maxrss, code,
                seconds(usage.ru_utime) + seconds(usage.ru_stime));
    return 0;
}
