// SPDX-License-Identifier: MIT
#pragma once

#include "settings/regular_file.h"

#include <QByteArray>
#include <QString>

#include <chrono>

// The lock a write of the settings file holds from before it reads the file until the new file is
// in place, so that no instance writes from a copy another has meanwhile replaced. POSIX only; see
// write_lock.cpp for what it is made of and why.
class WriteLock {
public:
    explicit WriteLock(const QString &filePath);
    ~WriteLock();
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;

    // Tries every few milliseconds until the budget is spent. False, with why, when another
    // instance held it all that time or it cannot be had at all.
    bool lock(std::chrono::milliseconds budget, QString *why);
    // At once or not at all, and only where that shuts out every other writer of this release:
    // for the clean-up at start. A lock file that nobody holds goes meanwhile.
    bool tryLockForCleanUp();
    void unlock();

private:
    enum class Attempt { Held, Busy, Failed };
    Attempt lockFolder();
    Attempt lockFile(QString *why);

    QByteArray m_folder;
    QByteArray m_lockPath;
    RegularFile::UniqueFd m_folderLock;
    bool m_folderLocks = true; // the file system takes a lock on the folder
    RegularFile::UniqueFd m_fileLock;
};
