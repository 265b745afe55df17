// SPDX-License-Identifier: MIT
#include "settings/regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace RegularFile {
namespace {

QString systemError(const char *what, int error)
{
    return QString::fromLatin1(what) + u": "_s + QString::fromLocal8Bit(std::strerror(error));
}

QString kindOf(mode_t mode)
{
    if (S_ISCHR(mode))
        return u"a character device"_s;
    if (S_ISBLK(mode))
        return u"a block device"_s;
    if (S_ISFIFO(mode))
        return u"a FIFO"_s;
    if (S_ISSOCK(mode))
        return u"a socket"_s;
    if (S_ISDIR(mode))
        return u"a folder"_s;
    return u"not a regular file"_s;
}

// Far past any settings file, and short of what reading and rewriting it in memory could not
// afford: a larger file is not used.
constexpr off_t kLargest = off_t(256) << 20;
const QString kTooLarge = u"is larger than 256 MiB"_s;

Stamp stampOf(const struct stat &info)
{
    return { info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim };
}

qint64 nanoseconds(const timespec &time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// A change made after `now` gets a later change time than the stamp's, so it shows in the stamp,
// unless the file system keeps times so coarsely (whole seconds on FAT, on ext4 with small inodes,
// on some network file systems; times in whole microseconds are taken for such) or its clock lags
// (by a tick of the kernel's coarse clock) that both fall on the same time. Taken at least 100 ms
// after the change, or 3 s where times are coarse, a stamp is safe to trust; before that the
// content decides.
bool settled(const Stamp &stamp, const timespec &now)
{
    const bool coarse = stamp.changed.tv_nsec % 1000 == 0 || stamp.modified.tv_nsec % 1000 == 0;
    const qint64 margin = coarse ? 3'000'000'000 : 100'000'000;
    return nanoseconds(stamp.changed) < nanoseconds(now) - margin;
}

// The temporaries are ".<file>.tmp-<pid>-<8 letters or digits>": hidden, and of a form no user
// gives a file, so only the program's own are ever taken for leftovers. The file is the target
// or one of its copies aside.
constexpr int kRandomLetters = 8;
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool isTemporaryName(const QString &name, const QString &targetName)
{
    static const QRegularExpression suffix(
        u"^(\\.unreadable(-[0-9]+)?)?\\.tmp-[0-9]+-[A-Za-z0-9]{8}$"_s);
    const QString prefix = u'.' + targetName;
    return name.startsWith(prefix)
        && suffix.match(QStringView(name).sliced(prefix.size())).hasMatch();
}

UniqueFd createTemporary(const QString &targetPath, const WriteCalls &calls, QByteArray *name)
{
    const QFileInfo target(targetPath);
    const QByteArray prefix = QFile::encodeName(target.path() + u"/."_s + target.fileName())
        + ".tmp-" + QByteArray::number(::getpid()) + '-';
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = prefix;
        for (int i = 0; i < kRandomLetters; ++i)
            *name += kLetters[QRandomGenerator::global()->bounded(62)];
        UniqueFd fd(::open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666),
                    calls.close);
        if (fd.isValid() || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return {};
}

bool writeAll(int fd, const QByteArray &bytes, const WriteCalls &calls, QString *why)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = calls.write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            *why = written < 0 ? systemError("write", errno) : u"write: nothing written"_s;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// The rename itself reaches the disk only with its folder.
void syncFolder(const QString &folder)
{
    const UniqueFd fd(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.isValid())
        ::fsync(fd.get());
}

} // namespace

WriteCalls WriteCalls::system()
{
    return { ::write, ::fsync, ::close };
}

UniqueFd::UniqueFd(int fd, int (*close)(int))
    : m_fd(fd)
    , m_close(close)
{
}

UniqueFd::UniqueFd(UniqueFd &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_close(other.m_close)
{
}

UniqueFd &UniqueFd::operator=(UniqueFd &&other) noexcept
{
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_close = other.m_close;
    }
    return *this;
}

UniqueFd::~UniqueFd()
{
    close();
}

int UniqueFd::close()
{
    if (m_fd < 0)
        return 0;
    // Not retried on EINTR: Linux has closed the descriptor by then.
    const int result = (m_close ? m_close : ::close)(std::exchange(m_fd, -1));
    return result;
}

bool Stamp::operator==(const Stamp &other) const
{
    return device == other.device && inode == other.inode && size == other.size
        && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec
        && changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
}

Target resolve(const QString &path)
{
    Target target { path, false, 0, {}, {} };
    QByteArray current = QFile::encodeName(path);
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info { };
        if (::lstat(current.constData(), &info) != 0) {
            if (errno != ENOENT && errno != ENOTDIR) // absent, or a file where a folder would be
                target.refusal = systemError("cannot be examined", errno);
            target.path = QFile::decodeName(current);
            return target;
        }
        if (!S_ISLNK(info.st_mode)) {
            target.path = QFile::decodeName(current);
            target.exists = true;
            target.mode = info.st_mode;
            target.stamp = stampOf(info);
            if (!S_ISREG(info.st_mode))
                target.refusal = u"is "_s + kindOf(info.st_mode);
            else if (info.st_size > kLargest)
                target.refusal = kTooLarge;
            return target;
        }
        QByteArray link(size_t(info.st_size) + 256, '\0');
        const ssize_t length = ::readlink(current.constData(), link.data(), size_t(link.size()));
        if (length < 0 || length >= link.size()) {
            target.refusal = systemError("is a symlink that cannot be read", errno);
            return target;
        }
        link.truncate(length);
        if (!link.startsWith('/'))
            link = QFile::encodeName(QFileInfo(QFile::decodeName(current)).path()) + '/' + link;
        current = link;
    }
    target.refusal = u"has too many levels of symlinks"_s;
    return target;
}

bool read(const Target &target, Contents *contents, QString *why)
{
    *contents = {};
    if (!target.refusal.isEmpty()) {
        *why = target.refusal;
        return false;
    }
    if (!target.exists)
        return true;
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Not blocking and not following a symlink: the path may have changed since resolve().
    const UniqueFd fd(::open(QFile::encodeName(target.path).constData(),
                             O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (!fd.isValid()) {
        *why = systemError("cannot be opened", errno);
        return errno == ENOENT; // removed meanwhile: as if it had never been there
    }
    struct stat info { };
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        *why = u"is "_s + kindOf(info.st_mode);
        return false;
    }
    if (info.st_size > kLargest) {
        *why = kTooLarge;
        return false;
    }
    contents->exists = true;
    contents->stamp = stampOf(info);
    contents->settled = settled(contents->stamp, now);
    QByteArray &bytes = contents->bytes;
    qsizetype got = 0;
    bytes.resize(qsizetype(info.st_size) + 1); // one more, to see the end at once
    for (;;) {
        if (got == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t count = ::read(fd.get(), bytes.data() + got, size_t(bytes.size() - got));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            *why = systemError("cannot be read", errno);
            *contents = {};
            return false;
        }
        if (count == 0)
            break;
        got += count;
        if (got > kLargest) { // grown meanwhile
            *why = kTooLarge;
            *contents = {};
            return false;
        }
    }
    bytes.truncate(got);
    return true;
}

bool replace(const Target &target, const QByteArray &bytes, const WriteCalls &calls, QString *why)
{
    if (!target.refusal.isEmpty()) {
        *why = target.refusal;
        return false;
    }
    QByteArray temporary;
    UniqueFd fd = createTemporary(target.path, calls, &temporary);
    if (!fd.isValid()) {
        *why = systemError("cannot create a file beside it", errno);
        return false;
    }
    bool ok = true;
    if (target.exists && ::fchmod(fd.get(), target.mode & 07777) != 0) {
        *why = systemError("fchmod", errno);
        ok = false;
    }
    ok = ok && writeAll(fd.get(), bytes, calls, why);
    if (ok && calls.fsync(fd.get()) != 0) {
        *why = systemError("fsync", errno);
        ok = false;
    }
    if (fd.close() != 0 && ok) {
        *why = systemError("close", errno);
        ok = false;
    }
    const QByteArray path = QFile::encodeName(target.path);
    if (ok && ::rename(temporary.constData(), path.constData()) != 0) {
        *why = systemError("rename", errno);
        ok = false;
    }
    if (!ok) {
        ::unlink(temporary.constData());
        return false;
    }
    syncFolder(QFileInfo(target.path).path());
    return true;
}

void removeLeftovers(const QString &targetPath)
{
    const QFileInfo target(targetPath);
    const QDir folder = target.dir();
    // No name filter: a file name may hold the filter's own wildcards ("[", "?").
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        struct stat info { };
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        if (isTemporaryName(name, target.fileName()) && ::lstat(path.constData(), &info) == 0
            && S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
            ::unlink(path.constData());
    }
}

bool keepCopy(const QString &targetPath, const QByteArray &bytes, const WriteCalls &calls,
              QString *why)
{
    for (int n = 0; n < 100; ++n) {
        const QString name
            = targetPath + u".unreadable"_s + (n == 0 ? QString() : u'-' + QString::number(n));
        const Target copy = resolve(name);
        if (!copy.exists && copy.refusal.isEmpty())
            return replace(copy, bytes, calls, why);
        Contents kept;
        if (read(copy, &kept, why) && kept.bytes == bytes)
            return true;
    }
    *why = u"has no room for another copy beside it"_s;
    return false;
}

} // namespace RegularFile
