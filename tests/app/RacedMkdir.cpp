// Preloaded into the program by the tests of concurrent runs: a mkdir of a
// folder named in PIVARO_TEST_RACED_FOLDERS (names separated by ':') is beaten
// by "another run", which makes the folder first (or a plain file of that name
// when PIVARO_TEST_RACE_MAKES is "file"); then the program's own call goes on.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsRaced(const char* path)
{
    const char* names = std::getenv("PIVARO_TEST_RACED_FOLDERS");
    if (!names || !path)
        return false;
    std::string last(path);
    while (last.size() > 1 && last.back() == '/')
        last.pop_back();
    last = last.substr(last.find_last_of('/') + 1);
    std::string list = std::string(":") + names + ":";
    return list.find(":" + last + ":") != std::string::npos;
}

} // namespace

extern "C" int mkdir(const char* path, mode_t mode)
{
    using Mkdir = int (*)(const char*, mode_t);
    static const auto real = reinterpret_cast<Mkdir>(dlsym(RTLD_NEXT, "mkdir"));
    if (IsRaced(path)) {
        const int saved = errno;
        const char* makes = std::getenv("PIVARO_TEST_RACE_MAKES");
        if (makes && std::strcmp(makes, "file") == 0) {
            const int fd = ::open(path, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (fd >= 0)
                ::close(fd);
        } else {
            real(path, mode);
        }
        errno = saved;
    }
    return real(path, mode);
}
