#pragma once
// Locks that belong to one open file (open-file-description locks): no other
// descriptor this program opens or closes can drop them, as closing any
// descriptor drops the POSIX locks SQLite keeps. The print owners' lock files
// and the backup's copies and marker are held with them.
#include <cstring>
#include <fcntl.h>
#include <sys/types.h>

// The bytes [start, start + length) of a file; a length of 0 runs to its end, however long.
inline struct flock FileRange(short type, off_t start, off_t length)
{
    struct flock l;
    std::memset(&l, 0, sizeof l);
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = start;
    l.l_len = length;
    return l;
}

// Takes the lock without waiting; false (errno set) when another open file
// holds a conflicting one, or the file system has no such locks.
inline bool TakeFileLock(int fd, short type, off_t start, off_t length)
{
    struct flock l = FileRange(type, start, length);
    return ::fcntl(fd, F_OFD_SETLK, &l) == 0;
}

// Whether another open file holds a lock on those bytes; `unknown` when that
// cannot be asked (a file system without open-file-description locks falls
// back to asking for a process's lock).
inline bool LockedElsewhere(int fd, off_t start, off_t length, bool unknown)
{
    struct flock l = FileRange(F_WRLCK, start, length);
    if (::fcntl(fd, F_OFD_GETLK, &l) != 0) {
        l = FileRange(F_WRLCK, start, length);
        if (::fcntl(fd, F_GETLK, &l) != 0)
            return unknown;
    }
    return l.l_type != F_UNLCK;
}
