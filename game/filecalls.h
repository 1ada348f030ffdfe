#pragma once

#include <QByteArray>
#include <QList>

#include <sys/stat.h>
#include <sys/types.h>

// The system calls through which the record store touches its directory.
// Each names a file by a descriptor of the directory and a name in it, never
// follows a symbolic link, and returns 0 or the error number of the call that
// failed: nothing is left for the caller to read from errno after other calls
// have run.
namespace files {

// An open file that closes itself.
class Descriptor
{
public:
    Descriptor() = default;
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor();
    Descriptor(Descriptor &&other) noexcept;
    Descriptor &operator=(Descriptor &&other) noexcept;
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    void close();
    // Gives the descriptor up, still open.
    int release();

private:
    int m_fd = -1;
};

// A directory by its full name, refused when the name is a symbolic link.
int openDirectory(const QByteArray &path, Descriptor &opened);

// A name in the directory (AT_FDCWD for a full name), opened with the flags
// of openat; a link is refused (ELOOP), and a fifo never holds the open up.
int openIn(int directory, const QByteArray &name, int flags, mode_t mode, Descriptor &opened);

// What stands at the name, a link itself rather than what it points at.
int statIn(int directory, const QByteArray &name, struct stat &info);
int statOf(int fd, struct stat &info);

// The first bytes of an open file, at most limit of them; nothing after them
// is read.
int readUpTo(int fd, qsizetype limit, QByteArray &bytes);

// The bytes from the start of the file, whole.
int writeAll(int fd, const QByteArray &bytes);

int truncateTo(int fd, off_t size);
int syncOf(int fd);
int chmodOf(int fd, mode_t mode);
int renameIn(int directory, const QByteArray &from, const QByteArray &to);
// Anything but a directory.
int removeIn(int directory, const QByteArray &name);

// The directory's exclusive lock, without waiting: EWOULDBLOCK while someone
// else holds it.
int tryLock(int directory);

// Every name in the directory but "." and "..".
int namesIn(int directory, QList<QByteArray> &names);

} // namespace files
