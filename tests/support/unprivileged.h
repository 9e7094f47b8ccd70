#pragma once

// The one way the tests make a file that this process cannot write, or a
// directory that it cannot read: mode bits, with file access checked as the
// unprivileged user "nobody" while an AsUnprivilegedUser lives. Linux's
// file-system user id applies to this thread only and also drops root's
// power to pass over mode bits, so the same test holds under root. Plain
// POSIX, so that the tag tests (which know no Qt) use it too.

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

class AsUnprivilegedUser {
public:
    // The group changes too: a file's group bits, not its other bits, apply
    // to a member of its group, so root's group would keep its own access.
    AsUnprivilegedUser()
        : m_previousGroup(static_cast<gid_t>(setfsgid(NogroupId)))
        , m_previous(static_cast<uid_t>(setfsuid(NobodyId)))
    {
    }
    ~AsUnprivilegedUser()
    {
        setfsuid(m_previous);
        setfsgid(m_previousGroup);
    }
    AsUnprivilegedUser(const AsUnprivilegedUser&) = delete;
    AsUnprivilegedUser& operator=(const AsUnprivilegedUser&) = delete;

    // Whether mode bits now hold: file access runs as "nobody", or this
    // process was never privileged enough to pass over them.
    bool holds() const
    {
        return static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1))) == NobodyId || geteuid() != 0;
    }

    // Lets "nobody" reach the entries of directory (the tests' temporary
    // folders are private to their owner). False when it cannot be done.
    static bool openToOthers(const char* directory)
    {
        struct stat status { };
        return stat(directory, &status) == 0 && chmod(directory, status.st_mode | S_IROTH | S_IXOTH) == 0;
    }

private:
    static constexpr uid_t NobodyId = 65534;
    static constexpr gid_t NogroupId = 65534;
    gid_t m_previousGroup;
    uid_t m_previous;
};
