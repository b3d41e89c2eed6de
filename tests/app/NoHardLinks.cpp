// Preloaded into the program by the test of a share without hard links (many
// SMB and FAT volumes): giving an existing file a second name with link() or
// linkat() fails with EPERM, as there. Naming an anonymous file (Qt's
// temporary files made with O_TMPFILE) goes on as usual.
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

extern "C" int link(const char*, const char*)
{
    errno = EPERM;
    return -1;
}

extern "C" int linkat(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, int flags)
{
    using LinkAt = int (*)(int, const char*, int, const char*, int);
    static const auto real = reinterpret_cast<LinkAt>(dlsym(RTLD_NEXT, "linkat"));
    const bool anonymous = (flags & AT_EMPTY_PATH) || std::strncmp(oldpath, "/proc/self/fd/", 14) == 0;
    if (anonymous)
        return real(olddirfd, oldpath, newdirfd, newpath, flags);
    errno = EPERM;
    return -1;
}
