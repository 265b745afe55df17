// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <ctime>
#include <sys/types.h>

// Reading and replacing the settings file, POSIX only. Only regular files are read or replaced:
// a device, a FIFO, a socket or a folder is never opened in a way that can block, nor replaced.
namespace RegularFile {

// The system calls that writing goes through; tests give calls that fail.
struct WriteCalls {
    ssize_t (*write)(int fd, const void *data, size_t size);
    int (*fsync)(int fd);
    int (*close)(int fd);

    static WriteCalls system();
};

// Owns a file descriptor and closes it when it goes, through the given close call.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd, int (*close)(int) = nullptr); // nullptr: the system's close
    UniqueFd(UniqueFd &&other) noexcept;
    UniqueFd &operator=(UniqueFd &&other) noexcept;
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    ~UniqueFd();

    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }
    // Closes it now: 0, or -1 with errno (a network file system reports a failed write there).
    int close();

private:
    int m_fd = -1;
    int (*m_close)(int) = nullptr;
};

// What tells one content of a file from another without reading it: a rename, or any write,
// changes the change time, and with it the stamp.
struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {};
    timespec changed {};

    bool operator==(const Stamp &other) const;
};

// Where a path ends after its symlinks, found without opening anything.
struct Target {
    QString path; // the file that is read and replaced; a symlink to it stays as it is
    bool exists = false;
    mode_t mode = 0;
    Stamp stamp; // where it exists
    QString refusal; // why it is not used ("is a FIFO"); empty for a regular or absent file
};
Target resolve(const QString &path);

// The whole file; empty when it does not exist. Fails (with why) rather than read anything else.
// The stamp is that of the bytes read; settled says that any later change of the file will show
// in its stamp (the change comes later than the file system's clock can tell apart).
struct Contents {
    bool exists = false;
    QByteArray bytes;
    Stamp stamp;
    bool settled = false;
};
bool read(const Target &target, Contents *contents, QString *why);

// Writes the bytes to a new file beside the target, flushes it to the disk and renames it over
// the target. When any step fails, the target stays as it was, byte for byte.
bool replace(const Target &target, const QByteArray &bytes, const WriteCalls &calls, QString *why);

// Removes the temporary files that a crash during replace() left beside the target: only names
// of the form replace() gives (".<file>.tmp-<pid>-<random>"), only regular files of this user.
// Only for a caller that holds the lock every writer takes, so no other writer's file can be in
// progress.
void removeLeftovers(const QString &targetPath);

// Keeps the bytes in "<target>.unreadable" (then "-1", "-2", ...), unless a copy with the same
// bytes is already there.
bool keepCopy(const QString &targetPath, const QByteArray &bytes, const WriteCalls &calls,
              QString *why);

} // namespace RegularFile
