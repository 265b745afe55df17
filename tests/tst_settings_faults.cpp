// SPDX-License-Identifier: MIT
// The settings store where the file system fails it or holds something other than a file.
#include "settings/regular_file.h"
#include "settings/settings_store.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sched.h>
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
enum class Fault { ShortThenNoSpace, NoSpace, NothingWritten, SyncFails, CloseFails };
Fault g_fault;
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
    void lockHeldByALiveInstanceMeansNotSaved();

private:
    QString folder() const { return QFileInfo(m_path).path(); }
    QStringList filesInFolder() const { return QDir(folder()).entryList(QDir::Files); }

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
    RegularFile::setWriteCallsForTesting(RegularFile::systemWriteCalls());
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
    RegularFile::setWriteCallsForTesting({ faultyWrite, faultySync, faultyClose });

    SettingsStore store(m_path);
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(u"^kestrum: settings not saved to .*Kestrum.conf \\("_s + why));
    QVERIFY(!store.setPosition(4500.0f, 6000.0f));
    QVERIFY(!store.setColor(Setting::zeroColor, 1));
    QCOMPARE(contentsOf(m_path), kSeed);
    QCOMPARE(filesInFolder(), QStringList { u"Kestrum.conf"_s }); // no temporary, no lock

    RegularFile::setWriteCallsForTesting(RegularFile::systemWriteCalls());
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

void TestSettingsFaults::symlinkToAFileStaysALink()
{
    const QString real = m_home.filePath(u"dotfiles/kestrum.ini"_s);
    QVERIFY(QDir().mkpath(QFileInfo(real).path()));
    writeFile(real, kSeed);
    QCOMPARE(::symlink("../dotfiles/kestrum.ini", native(m_path).constData()), 0);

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
}

// The lock's owner is alive (this process): the write gives up after about a second.
void TestSettingsFaults::lockHeldByALiveInstanceMeansNotSaved()
{
    writeFile(m_path, kSeed);
    QLockFile other(m_path + u".lock"_s);
    QVERIFY(other.tryLock(0));

    SettingsStore store(m_path);
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(
            u"not saved to .* \\(another instance kept it locked for a second\\)$"_s));
    QElapsedTimer waited;
    waited.start();
    QVERIFY(!store.setPosition(4500.0f, 6000.0f));
    QVERIFY2(waited.elapsed() < 10000, "the wait for the lock must be bounded");
    QCOMPARE(contentsOf(m_path), kSeed);

    other.unlock();
    QVERIFY(store.setPosition(4500.0f, 6000.0f));
    QCOMPARE(store.position(Setting::left, 0), 6000);
}

QTEST_GUILESS_MAIN(TestSettingsFaults)
#include "tst_settings_faults.moc"
