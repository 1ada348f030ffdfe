/*
 * Wraps the POSIX calls behind the record store, so each returns 0 or the errno saved right after
 * the failing call. Descriptor owns one file descriptor and closes it on destruction or close(); a
 * move hands it over, and release() gives it up still open. Names are resolved through an open
 * directory descriptor with the *at calls, and O_NOFOLLOW refuses a final symbolic link with
 * ELOOP.
 */
#include "game/filecalls.h"

#include <cerrno>
#include <utility>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace files {

Descriptor::~Descriptor()
{
    close();
}

Descriptor::Descriptor(Descriptor &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
{
}

Descriptor &Descriptor::operator=(Descriptor &&other) noexcept
{
    // Swapping hands this object's previous descriptor to other, which closes it when destroyed:
    // opened = Descriptor(fd) closes what opened held once the temporary goes.
    std::swap(m_fd, other.m_fd);
    return *this;
}

int Descriptor::release()
{
    return std::exchange(m_fd, -1);
}

void Descriptor::close()
{
    // Setting -1 first means a second close() or the destructor never closes the same number
    // again.
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
}

int openDirectory(const QByteArray &path, Descriptor &opened)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    opened = Descriptor(fd);
    return 0;
}

int openIn(int directory, const QByteArray &name, int flags, mode_t mode, Descriptor &opened)
{
    // O_NONBLOCK keeps an open of a fifo from waiting for its other end.
    const int fd = ::openat(directory, name.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0)
        return errno;
    opened = Descriptor(fd);
    return 0;
}

int statIn(int directory, const QByteArray &name, struct stat &info)
{
    return ::fstatat(directory, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

int statOf(int fd, struct stat &info)
{
    return ::fstat(fd, &info) == 0 ? 0 : errno;
}

int readUpTo(int fd, qsizetype limit, QByteArray &bytes)
{
    // The buffer takes the full limit up front and is cut to what was read; a read of 0 is end of
    // file. A 10-byte file with limit 65537 reads 10, then 0, and ends 10 long.
    bytes = QByteArray(limit, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < limit) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(limit - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            bytes.clear();
            return error;
        }
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return 0;
}

int writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // The offset done writes from the file's start, whatever the descriptor's position; the
        // loop goes on after a short write.
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        done += n;
    }
    return 0;
}

int truncateTo(int fd, off_t size)
{
    return ::ftruncate(fd, size) == 0 ? 0 : errno;
}

int syncOf(int fd)
{
    return ::fsync(fd) == 0 ? 0 : errno;
}

int chmodOf(int fd, mode_t mode)
{
    return ::fchmod(fd, mode) == 0 ? 0 : errno;
}

int renameIn(int directory, const QByteArray &from, const QByteArray &to)
{
    return ::renameat(directory, from.constData(), directory, to.constData()) == 0 ? 0 : errno;
}

int removeIn(int directory, const QByteArray &name)
{
    return ::unlinkat(directory, name.constData(), 0) == 0 ? 0 : errno;
}

int tryLock(int directory)
{
    for (;;) {
        // LOCK_NB makes a held lock fail at once with EWOULDBLOCK.
        if (::flock(directory, LOCK_EX | LOCK_NB) == 0)
            return 0;
        if (errno != EINTR)
            return errno;
    }
}

int namesIn(int directory, QList<QByteArray> &names)
{
    names.clear();
    // A separate descriptor for fdopendir and closedir to own, so the caller's directory
    // descriptor stays open and its read position untouched.
    const int fd = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    DIR *listing = ::fdopendir(fd);
    if (!listing) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    int error = 0;
    for (;;) {
        // readdir returns null both at the end and on error; only a nonzero errno marks a failure.
        errno = 0;
        const dirent *entry = ::readdir(listing);
        if (!entry) {
            error = errno;
            break;
        }
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(listing);
    return error;
}

} // namespace files
