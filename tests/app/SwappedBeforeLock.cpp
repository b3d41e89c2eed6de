// Preloaded into the program by the test of a statement replaced while it is
// claimed: just before the first flock() on the file named in
// PIVARO_TEST_SWAPPED_FILE (its last component), the file "<path>.nouveau" is
// renamed over it, as a copy that saves through a temporary file does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

extern "C" int flock(int fd, int operation)
{
    using Flock = int (*)(int, int);
    static const auto real = reinterpret_cast<Flock>(dlsym(RTLD_NEXT, "flock"));
    static bool swapped = false;
    const char* name = std::getenv("PIVARO_TEST_SWAPPED_FILE");
    if (name && !swapped) {
        char link[64];
        char target[4096];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t length = ::readlink(link, target, sizeof target - 1);
        if (length > 0) {
            target[length] = '\0';
            const char* last = std::strrchr(target, '/');
            if (std::strcmp(last ? last + 1 : target, name) == 0) {
                swapped = true;
                std::rename((std::string(target) + ".nouveau").c_str(), target);
            }
        }
    }
    return real(fd, operation);
}
