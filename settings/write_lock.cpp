// SPDX-License-Identifier: MIT
// The write lock is two locks.
//
// Between instances of this release it is the kernel's lock (flock) on the settings folder
// itself. The kernel drops it when its process ends however it ends, and there is no file that a
// crash can leave behind, empty, half written or replaced by a folder: a lock can never be stale,
// so no write ever waits for one that nobody holds.
//
// Beside it, "<file>.lock" is taken as QLockFile takes it, because the previous release saved
// through QSettings, which takes that file with QLockFile for each save: an instance of each,
// running at once (an upgrade while one is open), must not write from copies the other has
// replaced. QLockFile tells a stale lock file only from a dead process id in it, or after 30 s,
// so a crash between making the file and writing it blocked every save for 30 s. But QLockFile
// holds a flock on its file for as long as it owns it, as this lock does: a lock file on which
// nobody holds a flock belongs to nobody, whatever it holds, and goes at once. Only an empty one
// younger than 100 ms is waited for, since the previous release makes the file and takes its
// flock a few microseconds apart. A folder, a FIFO or a symlink there is not a lock file and is
// never removed; it keeps the previous release from saving at all, so this release goes on
// without it. The file holds what QLockFile writes (process id, program, host, machine and boot
// ids), so the previous release judges it as one of its own; unlike QLockFile's, it is not
// flushed to the disk, which would cost a save a journal commit for nothing.
//
// Where the file system takes no lock on a folder (some network file systems), the lock file alone
// is the lock, and then it must be a file; where it takes no flock at all, the process id in a
// lock file tells, as it does for QLockFile.
#include "settings/write_lock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using RegularFile::UniqueFd;

namespace {

constexpr qint64 kSecond = 1'000'000'000;
constexpr qint64 kYoungLockFile = kSecond / 10;
constexpr qint64 kOldLockFile = 30 * kSecond; // QLockFile's own limit, where nothing else tells

qint64 ageOf(const struct stat &info)
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return (qint64(now.tv_sec) - info.st_mtim.tv_sec) * kSecond
        + (now.tv_nsec - info.st_mtim.tv_nsec);
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// What QLockFile writes into its file.
QByteArray lockFileContents()
{
    char program[4096];
    const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program - 1);
    const QByteArray name = length > 0
        ? QFile::encodeName(QFileInfo(QFile::decodeName(QByteArray(program, length))).fileName())
        : QByteArray();
    return QByteArray::number(::getpid()) + '\n' + name + '\n'
        + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n'
        + QSysInfo::bootUniqueId() + '\n';
}

// Where no flock tells: gone when the process it names on this machine is gone, and a file
// that names none (no live holder leaves it so) once it is not being made.
bool abandoned(int fd, const struct stat &info)
{
    char buffer[512];
    const ssize_t length = ::pread(fd, buffer, sizeof buffer, 0);
    const QList<QByteArray> lines = QByteArray(buffer, std::max<ssize_t>(length, 0)).split('\n');
    bool isNumber = false;
    const qint64 pid = lines.value(0).toLongLong(&isNumber);
    if (!isNumber || pid <= 0)
        return info.st_size > 0 || ageOf(info) >= kYoungLockFile;
    if (lines.value(2) == QSysInfo::machineHostName().toUtf8())
        return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
    return ageOf(info) >= kOldLockFile;
}

enum class LockFileState { Absent, Held, NotAFile };

// Looks at the lock file without blocking on whatever is there, and removes it if it is a lock
// file that nobody holds.
LockFileState breakIfStale(const QByteArray &path)
{
    struct stat info { };
    if (::lstat(path.constData(), &info) != 0)
        return errno == ENOENT ? LockFileState::Absent : LockFileState::NotAFile;
    if (!S_ISREG(info.st_mode))
        return LockFileState::NotAFile;
    const UniqueFd fd(
        ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.isValid())
        return errno == ENOENT ? LockFileState::Absent : LockFileState::NotAFile;
    struct stat locked { };
    if (::fstat(fd.get(), &locked) != 0)
        return LockFileState::NotAFile;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
        if (locked.st_size == 0 && ageOf(locked) < kYoungLockFile)
            return LockFileState::Held;
    } else if (errno == EWOULDBLOCK || !abandoned(fd.get(), locked)) {
        return LockFileState::Held;
    }
    // Still the file at that name, not one made since by whoever removed it.
    struct stat now { };
    if (::lstat(path.constData(), &now) != 0 || !sameFile(now, locked))
        return LockFileState::Absent;
    return ::unlink(path.constData()) == 0 || errno == ENOENT ? LockFileState::Absent
                                                              : LockFileState::NotAFile;
}

QString kindAt(const QByteArray &path)
{
    struct stat info { };
    if (::lstat(path.constData(), &info) != 0)
        return u"cannot be examined"_s;
    if (S_ISDIR(info.st_mode))
        return u"is a folder"_s;
    if (S_ISLNK(info.st_mode))
        return u"is a symlink"_s;
    return u"is not a lock file"_s;
}

} // namespace

WriteLock::WriteLock(const QString &filePath)
    : m_folder(QFile::encodeName(QFileInfo(filePath).path()))
    , m_lockPath(QFile::encodeName(filePath + u".lock"_s))
{
}

WriteLock::~WriteLock()
{
    unlock();
}

WriteLock::Attempt WriteLock::lockFolder()
{
    if (m_folderLock.isValid() || !m_folderLocks)
        return Attempt::Held;
    UniqueFd fd(::open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.isValid() && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
        m_folderLock = std::move(fd);
        return Attempt::Held;
    }
    if (fd.isValid() && errno == EWOULDBLOCK)
        return Attempt::Busy;
    m_folderLocks = false; // no such lock here: the lock file alone
    return Attempt::Held;
}

WriteLock::Attempt WriteLock::lockFile(QString *why)
{
    switch (breakIfStale(m_lockPath)) {
    case LockFileState::Held: return Attempt::Busy;
    case LockFileState::NotAFile:
        if (m_folderLock.isValid())
            return Attempt::Held; // the previous release cannot save either
        *why = u"its lock %1 %2"_s.arg(QFile::decodeName(m_lockPath), kindAt(m_lockPath));
        return Attempt::Failed;
    case LockFileState::Absent: break;
    }
    UniqueFd fd(
        ::open(m_lockPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd.isValid()) {
        if (errno == EEXIST)
            return Attempt::Busy; // made meanwhile by another
        *why = u"its lock cannot be made"_s;
        return Attempt::Failed;
    }
    // Flocked by whoever owns it, before its contents say who that is.
    const bool flocked = ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
    if (!flocked && errno == EWOULDBLOCK)
        return Attempt::Busy; // taken for a stale one by another, who removes it
    const QByteArray contents = lockFileContents();
    if (::write(fd.get(), contents.constData(), size_t(contents.size())) != contents.size()) {
        ::unlink(m_lockPath.constData());
        *why = u"its lock cannot be made"_s;
        return Attempt::Failed;
    }
    struct stat mine { };
    struct stat there { };
    if (::fstat(fd.get(), &mine) != 0 || ::lstat(m_lockPath.constData(), &there) != 0
        || !sameFile(mine, there))
        return Attempt::Busy; // removed meanwhile by another
    m_fileLock = std::move(fd);
    return Attempt::Held;
}

bool WriteLock::lock(std::chrono::milliseconds budget, QString *why)
{
    const QDeadlineTimer deadline(budget);
    for (;;) {
        Attempt attempt = lockFolder();
        if (attempt == Attempt::Held)
            attempt = lockFile(why);
        if (attempt == Attempt::Held)
            return true;
        if (attempt == Attempt::Failed || deadline.hasExpired()) {
            if (attempt != Attempt::Failed)
                *why = u"another instance kept it locked"_s;
            unlock();
            return false;
        }
        // Short sleeps of varying length, so that instances waiting together do not retry in
        // step; a writer holds the lock for a few milliseconds.
        QThread::usleep(QRandomGenerator::global()->bounded(500, 4000));
    }
}

bool WriteLock::tryLockForCleanUp()
{
    if (lockFolder() != Attempt::Held || !m_folderLock.isValid())
        return false;
    breakIfStale(m_lockPath);
    return true;
}

void WriteLock::unlock()
{
    // The lock file goes while its flock is still held, and before the folder's lock: whoever
    // takes the folder next finds it gone.
    if (m_fileLock.isValid()) {
        ::unlink(m_lockPath.constData());
        m_fileLock.close();
    }
    m_folderLock.close();
}
