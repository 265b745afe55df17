// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// Reading and replacing the settings file, POSIX only. Only regular files are read or replaced:
// a device, a FIFO, a socket or a folder is never opened in a way that can block, nor replaced.
namespace RegularFile {

// Where a path ends after its symlinks, found without opening anything.
struct Target {
    QString path; // the file that is read and replaced; a symlink to it stays as it is
    bool exists = false;
    mode_t mode = 0;
    QString refusal; // why it is not used ("is a FIFO"); empty for a regular or absent file
};
Target resolve(const QString &path);

// The whole file; empty when it does not exist. Fails (with why) rather than read anything else.
bool read(const Target &target, QByteArray *bytes, QString *why);

// Writes the bytes to a new file beside the target, flushes it to the disk and renames it over
// the target. When any step fails, the target stays as it was, byte for byte.
bool replace(const Target &target, const QByteArray &bytes, QString *why);

// Removes the temporary files that a crash during replace() left beside the target. Only for a
// caller that holds the lock every writer takes, so no other writer's file can be in progress.
void removeLeftovers(const QString &targetPath);

// Keeps the bytes in "<target>.unreadable" (then "-1", "-2", ...), unless a copy with the same
// bytes is already there.
bool keepCopy(const QString &targetPath, const QByteArray &bytes, QString *why);

// The system calls that writing goes through, so tests can make them fail.
struct WriteCalls {
    ssize_t (*write)(int fd, const void *data, size_t size);
    int (*fsync)(int fd);
    int (*close)(int fd);
};
WriteCalls systemWriteCalls();
void setWriteCallsForTesting(const WriteCalls &calls);

} // namespace RegularFile
