// SPDX-License-Identifier: MIT
// The settings store where the file system fails it or holds something other than a file.
#include "settings/ini_file_backend.h"
#include "settings/settings_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kSeed = "; kept by hand\n[Setting]\nTp=150\nLf=300\nKColor=255\n\n[Other]\nk/=v\n";

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(contents), contents.size());
}

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// Faults put into the system calls a write goes through.
enum class Fault { None, ShortThenNoSpace, NoSpace, NothingWritten, SyncFails, CloseFails };
Fault g_fault = Fault::None;
bool g_wroteOnce = false;

ssize_t faultyWrite(int fd, const void *data, size_t size)
{
    switch (g_fault) {
    case Fault::ShortThenNoSpace:
        if (!g_wroteOnce) {
            g_wroteOnce = true;
            return ::write(fd, data, size / 2);
        }
        errno = ENOSPC;
        return -1;
    case Fault::NoSpace: errno = ENOSPC; return -1;
    case Fault::NothingWritten: return 0;
    default: return ::write(fd, data, size);
    }
}

int faultySync(int fd)
{
    if (g_fault == Fault::SyncFails) {
        errno = EIO;
        return -1;
    }
    return ::fsync(fd);
}

int faultyClose(int fd)
{
    const int result = ::close(fd);
    if (g_fault == Fault::CloseFails) {
        errno = ENOSPC; // as a network file system reports a failed write-back
        return -1;
    }
    return result;
}

// What the previous release's save (QLockFile on the same lock file) finds in the middle of a
// write of this release.
QString g_lockPath;
struct PreviousRelease {
    bool asked = false;
    bool locked = false;
    QLockFile::LockError error = QLockFile::NoError;
    qint64 pid = 0;
    bool lockFileStays = false;
} g_previousRelease;

ssize_t writeAskingThePreviousRelease(int fd, const void *data, size_t size)
{
    if (!g_previousRelease.asked) {
        g_previousRelease.asked = true;
        QLockFile theirs(g_lockPath);
        g_previousRelease.locked = theirs.tryLock(100);
        g_previousRelease.error = theirs.error();
        theirs.getLockInfo(&g_previousRelease.pid, nullptr, nullptr);
        theirs.unlock();
        g_previousRelease.lockFileStays = QFile::exists(g_lockPath);
    }
    return ::write(fd, data, size);
}

// A store whose writes go through the faulty calls and wait briefly for a lock held elsewhere.
SettingsStore faultyStore(const QString &path)
{
    const IniFileBackend::Options options { { faultyWrite, faultySync, faultyClose },
                                            std::chrono::milliseconds(300) };
    return SettingsStore(std::make_unique<IniFileBackend>(path, options));
}

enum class Node { DeviceLink, FifoLink, Fifo, FolderLink, Folder, Socket, LinkLoop };

// A private mount of a tiny tmpfs, so a full disk is real. Needs root, as CI runs; the mount
// namespace is this process's own and goes with it.
bool mountTinyDisk(const QString &folder, QString *why)
{
    static bool unshared = false;
    if (!unshared) {
        if (::unshare(CLONE_NEWNS) != 0
            || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            *why = u"no mount namespace of our own: "_s + QString::fromLocal8Bit(strerror(errno));
            return false;
        }
        unshared = true;
    }
    if (::mount("tmpfs", native(folder).constData(), "tmpfs", 0, "size=32k,mode=700") != 0) {
        *why = u"cannot mount a tmpfs: "_s + QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    return true;
}

// Fills the disk until only the given number of 4 KiB pages are free.
void fillDisk(const QString &folder, int freePages)
{
    struct statvfs info { };
    QCOMPARE(::statvfs(native(folder).constData(), &info), 0);
    const qint64 pages = qint64(info.f_bavail) * qint64(info.f_frsize) / 4096 - freePages;
    QVERIFY(pages >= 0);
    writeFile(folder + u"/filler"_s, QByteArray(pages * 4096, 'x'));
    QCOMPARE(::statvfs(native(folder).constData(), &info), 0);
    QCOMPARE(qint64(info.f_bavail) * qint64(info.f_frsize), freePages * 4096);
}

} // namespace

class TestSettingsFaults : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void failedWriteKeepsTheFile_data();
    void failedWriteKeepsTheFile();
    void fullDiskKeepsTheFile_data();
    void fullDiskKeepsTheFile();
    void onlyRegularFilesAreUsed_data();
    void onlyRegularFilesAreUsed();
    void symlinkToAFileStaysALink();
    void hugeFileIsNotUsed();
    void lockHeldByALiveInstanceMeansNotSaved_data();
    void lockHeldByALiveInstanceMeansNotSaved();
    void staleLockDoesNotStopTheSave_data();
    void staleLockDoesNotStopTheSave();
    void previousReleaseWaitsForThisOne();

private:
    QString folder() const { return QFileInfo(m_path).path(); }
    QStringList filesInFolder() const
    {
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs
                                        | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_home;
    QString m_path;
};

void TestSettingsFaults::init()
{
    QVERIFY(m_home.isValid());
    m_path = QDir::cleanPath(m_home.filePath(
        u"%1/%2/Kestrum.conf"_s.arg(QTest::currentTestFunction(), QTest::currentDataTag())));
    QVERIFY(QDir().mkpath(folder()));
    QTest::failOnWarning(QRegularExpression(u"."_s)); // only the lines a test expects
}

void TestSettingsFaults::cleanup()
{
    g_fault = Fault::None;
    ::umount(native(folder()).constData()); // the tiny disk, where there is one
}

void TestSettingsFaults::failedWriteKeepsTheFile_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("why");
    QTest::newRow("short write, then no space") << Fault::ShortThenNoSpace << u"write: "_s;
    QTest::newRow("no space at the first write") << Fault::NoSpace << u"write: "_s;
    QTest::newRow("write writes nothing") << Fault::NothingWritten << u"write: nothing written"_s;
    QTest::newRow("sync fails") << Fault::SyncFails << u"fsync: "_s;
    QTest::newRow("no space at close") << Fault::CloseFails << u"close: "_s;
}

void TestSettingsFaults::failedWriteKeepsTheFile()
{
    QFETCH(Fault, fault);
    QFETCH(QString, why);
    writeFile(m_path, kSeed);
    g_fault = fault;
    g_wroteOnce = false;

    SettingsStore store = faultyStore(m_path);
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(u"^kestrum: settings not saved to .*Kestrum.conf \\("_s + why));
    QVERIFY(!store.setPosition(4500.0f, 6000.0f));
    QVERIFY(!store.setColor(Setting::zeroColor, 1));
    QCOMPARE(contentsOf(m_path), kSeed);
    QCOMPARE(filesInFolder(), QStringList { u"Kestrum.conf"_s }); // no temporary, no lock

    g_fault = Fault::None;
    QVERIFY(store.setPosition(4500.0f, 6000.0f));
    QCOMPARE(store.position(Setting::top, 0), 4500);
    QCOMPARE(store.color(Setting::surplusColor), 255);
}

void TestSettingsFaults::fullDiskKeepsTheFile_data()
{
    QTest::addColumn<int>("freePages");
    QTest::addColumn<QString>("why");
    QTest::newRow("no room even for the lock") << 0 << u"its lock cannot be made"_s;
    QTest::newRow("room for the lock only") << 1 << u"write: "_s;
    QTest::newRow("room for half the file") << 2 << u"write: "_s;
}

void TestSettingsFaults::fullDiskKeepsTheFile()
{
    QFETCH(int, freePages);
    QFETCH(QString, why);
    QString mountFailure;
    if (!mountTinyDisk(folder(), &mountFailure))
        QSKIP(qPrintable(mountFailure));
    const QString filler = folder() + u"/filler"_s;
    // Two pages of comments and keys: a new copy of the file needs two pages too.
    const QByteArray seed = kSeed + QByteArray(5000, '#') + '\n';
    writeFile(m_path, seed);
    fillDisk(folder(), freePages);

    SettingsStore store(m_path);
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(u"^kestrum: settings not saved to .*Kestrum.conf \\("_s + why));
    QVERIFY(!store.setPosition(4500.0f, 6000.0f));
    QVERIFY(!store.setColor(Setting::zeroColor, 1));
    QCOMPARE(contentsOf(m_path), seed);
    QCOMPARE(filesInFolder(), QStringList({ u"filler"_s, u"Kestrum.conf"_s }));

    QVERIFY(QFile::remove(filler));
    QVERIFY(store.setPosition(4500.0f, 6000.0f));
    QCOMPARE(
        contentsOf(m_path),
        QByteArray("; kept by hand\n[Setting]\nTp=4500\nLf=6000\nKColor=255\n\n[Other]\nk/=v\n")
            + QByteArray(5000, '#') + '\n');
}

void TestSettingsFaults::onlyRegularFilesAreUsed_data()
{
    QTest::addColumn<Node>("node");
    QTest::addColumn<QString>("why");
    QTest::newRow("symlink to a character device") << Node::DeviceLink << u"a character device"_s;
    QTest::newRow("symlink to a FIFO") << Node::FifoLink << u"a FIFO"_s;
    QTest::newRow("a FIFO") << Node::Fifo << u"a FIFO"_s;
    QTest::newRow("symlink to a folder") << Node::FolderLink << u"a folder"_s;
    QTest::newRow("a folder") << Node::Folder << u"a folder"_s;
    QTest::newRow("a socket") << Node::Socket << u"a socket"_s;
    QTest::newRow("symlinks in a loop") << Node::LinkLoop << u"too many levels of symlinks"_s;
}

// Nothing may block (a FIFO opened for reading waits for a writer: the test would hang) and
// nothing may be replaced; the defaults apply and one line says why.
void TestSettingsFaults::onlyRegularFilesAreUsed()
{
    QFETCH(Node, node);
    QFETCH(QString, why);
    const QByteArray path = native(m_path);
    const QByteArray special = native(folder() + u"/special"_s);
    const bool throughLink
        = node == Node::DeviceLink || node == Node::FifoLink || node == Node::FolderLink;
    const QByteArray made = throughLink ? special : path; // what is there in the end
    int socketFd = -1;
    switch (node) {
    case Node::DeviceLink:
        if (::mknod(special.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
            QSKIP("making a device node needs root");
        break;
    case Node::FifoLink:
    case Node::Fifo: QCOMPARE(::mkfifo(made.constData(), 0600), 0); break;
    case Node::FolderLink:
    case Node::Folder: QVERIFY(QDir().mkdir(QFile::decodeName(made))); break;
    case Node::Socket: {
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(path.size()) < sizeof address.sun_path);
        qstrcpy(address.sun_path, path.constData());
        QCOMPARE(::bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        break;
    }
    case Node::LinkLoop: QCOMPARE(::symlink("Kestrum.conf", path.constData()), 0); break;
    }
    if (throughLink)
        QCOMPARE(::symlink("special", path.constData()), 0);
    struct stat before { };
    QCOMPARE(::lstat(made.constData(), &before), 0);

    SettingsStore store(m_path);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(u"^kestrum: settings file .*Kestrum.conf.* "_s + why
                                            + u": not used, the defaults apply$"_s));
    QCOMPARE(store.position(Setting::top, 90.0f), 90);
    QCOMPARE(store.outcomeColors().deficit, 16576);
    QCOMPARE(store.read(u"KColor", u"absent"_s), u"absent"_s);
    QVERIFY(!store.setPosition(15.0f, 30.0f));
    QVERIFY(!store.setColor(Setting::surplusColor, 255));

    struct stat after { };
    QCOMPARE(::lstat(made.constData(), &after), 0);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_rdev, before.st_rdev);
    QCOMPARE(after.st_ino, before.st_ino);
    if (throughLink)
        QCOMPARE(QFile::symLinkTarget(m_path), QFile::decodeName(special));
    QVERIFY(!QFile::exists(m_path + u".lock"_s));
    if (socketFd >= 0)
        ::close(socketFd);
}

// The file written is the link's target, and the leftovers that go are those beside it, even
// where its name holds what a wildcard would take for a pattern.
void TestSettingsFaults::symlinkToAFileStaysALink()
{
    const QString real = m_home.filePath(u"dotfiles/kestrum[1].ini"_s);
    const QDir dotfiles = QFileInfo(real).dir();
    QVERIFY(dotfiles.mkpath(u"."_s));
    writeFile(real, kSeed);
    writeFile(dotfiles.filePath(u".kestrum[1].ini.tmp-77-Ab12Cd34"_s), "left over");
    writeFile(dotfiles.filePath(u"kestrum[1].ini.bak"_s), "mine");
    QCOMPARE(::symlink("../dotfiles/kestrum[1].ini", native(m_path).constData()), 0);

    SettingsStore store(m_path);
    QCOMPARE(store.position(Setting::left, 0), 300);
    QVERIFY(store.setPosition(45.0f, 60.0f));
    QVERIFY(store.setColor(Setting::deficitColor, 9));
    QCOMPARE(QFileInfo(m_path).isSymLink(), true);
    QCOMPARE(QFile::symLinkTarget(m_path), real);
    QCOMPARE(contentsOf(real),
             QByteArray("; kept by hand\n[Setting]\nTp=45\nLf=60\nKColor=255\nAColor=9\n\n"
                        "[Other]\nk/=v\n"));
    QCOMPARE(store.color(Setting::deficitColor), 9);
    QCOMPARE(dotfiles.entryList(QDir::Files | QDir::Hidden),
             QStringList({ u"kestrum[1].ini"_s, u"kestrum[1].ini.bak"_s }));
}

// A file far larger than any settings file (sparse here) is neither read into memory nor
// rewritten: the defaults apply and one line says why.
void TestSettingsFaults::hugeFileIsNotUsed()
{
    writeFile(m_path, kSeed);
    QCOMPARE(::truncate(native(m_path).constData(), off_t(300) << 20), 0);
    SettingsStore store(m_path);
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(u"^kestrum: settings file .*Kestrum.conf is larger than "
                           "256 MiB: not used, the defaults apply$"_s));
    QCOMPARE(store.position(Setting::top, 90.0f), 90);
    QCOMPARE(store.outcomeColors().surplus, 0);
    QVERIFY(!store.setPosition(15.0f, 30.0f));
    QCOMPARE(QFileInfo(m_path).size(), qint64(300) << 20);
    QCOMPARE(filesInFolder(), QStringList { u"Kestrum.conf"_s });
}

// The lock's owner is alive (this process): the write gives up once its wait is over and
// changes nothing. The previous release takes the lock file with QLockFile; this release's other
// instances take the folder's lock.
void TestSettingsFaults::lockHeldByALiveInstanceMeansNotSaved_data()
{
    QTest::addColumn<bool>("previousRelease");
    QTest::newRow("the previous release's lock file") << true;
    QTest::newRow("this release's lock") << false;
}

void TestSettingsFaults::lockHeldByALiveInstanceMeansNotSaved()
{
    QFETCH(bool, previousRelease);
    writeFile(m_path, kSeed);
    QLockFile lockFile(m_path + u".lock"_s);
    const int folderFd = ::open(native(folder()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(folderFd >= 0);
    if (previousRelease)
        QVERIFY(lockFile.tryLock(0));
    else
        QCOMPARE(::flock(folderFd, LOCK_EX | LOCK_NB), 0);

    SettingsStore store = faultyStore(m_path);
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(u"not saved to .* \\(another instance kept it locked\\)$"_s));
    QVERIFY(!store.setPosition(4500.0f, 6000.0f));
    QCOMPARE(contentsOf(m_path), kSeed);

    lockFile.unlock();
    ::close(folderFd);
    QVERIFY(store.setPosition(4500.0f, 6000.0f));
    QCOMPARE(store.position(Setting::left, 0), 6000);
}

enum class Stale { Empty, EmptyJustMade, Garbage, DeadProcess, Folder, Fifo, DanglingLink };

// A lock file that nobody holds (left by a crash, empty when the crash came before its first
// byte), or something else under its name, costs the next save nothing; only lock files are
// removed.
void TestSettingsFaults::staleLockDoesNotStopTheSave_data()
{
    QTest::addColumn<Stale>("stale");
    QTest::newRow("empty") << Stale::Empty;
    QTest::newRow("empty, just made") << Stale::EmptyJustMade;
    QTest::newRow("garbage") << Stale::Garbage;
    QTest::newRow("a process that is gone") << Stale::DeadProcess;
    QTest::newRow("a folder") << Stale::Folder;
    QTest::newRow("a FIFO") << Stale::Fifo;
    QTest::newRow("a dangling symlink") << Stale::DanglingLink;
}

void TestSettingsFaults::staleLockDoesNotStopTheSave()
{
    QFETCH(Stale, stale);
    writeFile(m_path, kSeed);
    const QString lock = m_path + u".lock"_s;
    switch (stale) {
    case Stale::Empty:
    case Stale::EmptyJustMade: writeFile(lock, {}); break;
    case Stale::Garbage: writeFile(lock, "\x01\x02 not a lock\n"); break;
    case Stale::DeadProcess: {
        QProcess gone;
        gone.start(u"true"_s);
        QVERIFY(gone.waitForFinished());
        writeFile(lock,
                  QByteArray::number(gone.processId()) + "\ntrue\n"
                      + QSysInfo::machineHostName().toUtf8() + '\n');
        break;
    }
    case Stale::Folder: QVERIFY(QDir().mkdir(lock)); break;
    case Stale::Fifo: QCOMPARE(::mkfifo(native(lock).constData(), 0600), 0); break;
    case Stale::DanglingLink: QCOMPARE(::symlink("nowhere", native(lock).constData()), 0); break;
    }
    // Made a while ago, as by a crash in an earlier run: the previous release takes a lock file's
    // flock within microseconds of making it, and only a fresh empty one is given that time.
    const timespec times[2] = { { 1, 0 }, { 1, 0 } };
    if (stale != Stale::EmptyJustMade)
        QCOMPARE(::utimensat(AT_FDCWD, native(lock).constData(), times, AT_SYMLINK_NOFOLLOW), 0);

    SettingsStore store = faultyStore(m_path);
    QVERIFY(store.setPosition(4500.0f, 6000.0f));
    QCOMPARE(SettingsStore(m_path).position(Setting::top, 0), 4500);
    QVERIFY(store.setColor(Setting::zeroColor, 5));
    QCOMPARE(SettingsStore(m_path).color(Setting::zeroColor), 5);
    const bool lockFile = stale == Stale::Empty || stale == Stale::EmptyJustMade
        || stale == Stale::Garbage || stale == Stale::DeadProcess;
    QCOMPARE(QFileInfo::exists(lock) || QFileInfo(lock).isSymLink(), !lockFile);
}

// The previous release locks the same file with QLockFile: during a save of this release it finds
// the lock taken by a live process (this one) and leaves it alone.
void TestSettingsFaults::previousReleaseWaitsForThisOne()
{
    writeFile(m_path, kSeed);
    g_lockPath = m_path + u".lock"_s;
    g_previousRelease = {};
    IniFileBackend::Options options = IniFileBackend::defaultOptions();
    options.calls.write = writeAskingThePreviousRelease;
    SettingsStore store(std::make_unique<IniFileBackend>(m_path, options));
    QVERIFY(store.setPosition(4500.0f, 6000.0f));
    QVERIFY(g_previousRelease.asked);
    QVERIFY(!g_previousRelease.locked);
    QCOMPARE(g_previousRelease.error, QLockFile::LockFailedError);
    QCOMPARE(g_previousRelease.pid, QCoreApplication::applicationPid());
    QVERIFY(g_previousRelease.lockFileStays);

    QLockFile afterwards(g_lockPath);
    QVERIFY(afterwards.tryLock(0));
}

QTEST_GUILESS_MAIN(TestSettingsFaults)
#include "tst_settings_faults.moc"
