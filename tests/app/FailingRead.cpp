// Preloaded into the program by the test of a failing disk: a read of the file
// named in PIVARO_TEST_FAILING_FILE (its last component) at or beyond the byte
// PIVARO_TEST_FAILING_AT fails with EIO, as a bad sector or a dropped share does.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace {

bool Fails(int fd)
{
    const char* name = std::getenv("PIVARO_TEST_FAILING_FILE");
    const char* at = std::getenv("PIVARO_TEST_FAILING_AT");
    if (!name || !at)
        return false;
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length <= 0)
        return false;
    target[length] = '\0';
    const char* last = std::strrchr(target, '/');
    if (std::strcmp(last ? last + 1 : target, name) != 0)
        return false;
    return ::lseek(fd, 0, SEEK_CUR) >= std::atoll(at);
}

} // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count)
{
    using Read = ssize_t (*)(int, void*, size_t);
    static const auto real = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
    if (Fails(fd)) {
        errno = EIO;
        return -1;
    }
    return real(fd, buffer, count);
}
