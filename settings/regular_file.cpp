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

using namespace Qt::StringLiterals;

namespace RegularFile {
namespace {

WriteCalls g_calls = systemWriteCalls();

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

// The temporaries are "<file>.XXXXXX" with six letters or digits, as Qt's own atomic writes
// name theirs, so leftovers from older versions of the program are recognised too. The file is
// the target or one of its copies aside.
constexpr int kTemporarySuffix = 6;
constexpr char kSuffixLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool isTemporaryName(const QString &name, const QString &targetName)
{
    static const QRegularExpression pattern(u"^(\\.unreadable(-[0-9]+)?)?\\.[A-Za-z0-9]{6}$"_s);
    return name.startsWith(targetName)
        && pattern.match(QStringView(name).sliced(targetName.size())).hasMatch();
}

int createTemporary(const QByteArray &targetPath, QByteArray *name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = targetPath + '.';
        for (int i = 0; i < kTemporarySuffix; ++i)
            *name += kSuffixLetters[QRandomGenerator::global()->bounded(62)];
        const int fd = ::open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool writeAll(int fd, const QByteArray &bytes, QString *why)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = g_calls.write(fd, data, size_t(left));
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
void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

WriteCalls systemWriteCalls()
{
    return { ::write, ::fsync, ::close };
}

void setWriteCallsForTesting(const WriteCalls &calls)
{
    g_calls = calls;
}

Target resolve(const QString &path)
{
    Target target { path, false, 0, {} };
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
            if (!S_ISREG(info.st_mode))
                target.refusal = u"is "_s + kindOf(info.st_mode);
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

bool read(const Target &target, QByteArray *bytes, QString *why)
{
    bytes->clear();
    if (!target.refusal.isEmpty()) {
        *why = target.refusal;
        return false;
    }
    if (!target.exists)
        return true;
    // Not blocking and not following a symlink: the path may have changed since resolve().
    const int fd = ::open(QFile::encodeName(target.path).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *why = systemError("cannot be opened", errno);
        return errno == ENOENT; // removed meanwhile: as if it had never been there
    }
    struct stat info { };
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!ok)
        *why = u"is "_s + kindOf(info.st_mode);
    char buffer[16384];
    while (ok) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *why = systemError("cannot be read", errno);
            ok = false;
        } else if (got == 0) {
            break;
        } else {
            bytes->append(buffer, got);
        }
    }
    ::close(fd);
    if (!ok)
        bytes->clear();
    return ok;
}

bool replace(const Target &target, const QByteArray &bytes, QString *why)
{
    if (!target.refusal.isEmpty()) {
        *why = target.refusal;
        return false;
    }
    const QByteArray path = QFile::encodeName(target.path);
    QByteArray temporary;
    const int fd = createTemporary(path, &temporary);
    if (fd < 0) {
        *why = systemError("cannot create a file beside it", errno);
        return false;
    }
    bool ok = true;
    if (target.exists && ::fchmod(fd, target.mode & 07777) != 0) {
        *why = systemError("fchmod", errno);
        ok = false;
    }
    ok = ok && writeAll(fd, bytes, why);
    if (ok && g_calls.fsync(fd) != 0) {
        *why = systemError("fsync", errno);
        ok = false;
    }
    if (g_calls.close(fd) != 0 && ok) {
        *why = systemError("close", errno);
        ok = false;
    }
    if (ok && ::rename(temporary.constData(), path.constData()) != 0) {
        *why = systemError("rename", errno);
        ok = false;
    }
    if (!ok) {
        ::unlink(temporary.constData());
        return false;
    }
    syncFolder(QFile::encodeName(QFileInfo(target.path).path()));
    return true;
}

void removeLeftovers(const QString &targetPath)
{
    const QFileInfo target(targetPath);
    const QDir folder = target.dir();
    const QStringList candidates = folder.entryList({ target.fileName() + u".*"_s },
                                                    QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : candidates) {
        struct stat info { };
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        if (isTemporaryName(name, target.fileName()) && ::lstat(path.constData(), &info) == 0
            && S_ISREG(info.st_mode))
            ::unlink(path.constData());
    }
}

bool keepCopy(const QString &targetPath, const QByteArray &bytes, QString *why)
{
    for (int n = 0; n < 100; ++n) {
        const QString name
            = targetPath + u".unreadable"_s + (n == 0 ? QString() : u'-' + QString::number(n));
        const Target copy = resolve(name);
        if (!copy.exists && copy.refusal.isEmpty())
            return replace(copy, bytes, why);
        QByteArray kept;
        if (read(copy, &kept, why) && kept == bytes)
            return true;
    }
    *why = u"has no room for another copy beside it"_s;
    return false;
}

} // namespace RegularFile
