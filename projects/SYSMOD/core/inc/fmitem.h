#ifndef VARDEX_SYSMOD_FMITEM_H
#define VARDEX_SYSMOD_FMITEM_H

#include "list.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <sys/stat.h>

// One path of the file system: status query, link reading, canonical path,
// listing and pattern search. sysfs, procfs and /dev are walked only through
// it. Paths are platform paths; the system interface's file-system root is
// applied when the file system is touched, and canonical paths and listing
// results come back as platform paths. Failures give false, empty texts or
// zero counts and leave the errno in lastError(); nothing is written to the
// file system.
class FMItem {
public:
    explicit FMItem(const std::string &path = std::string());
    // Copies path, lastError and the exists flag; the status only when the
    // item exists (zero otherwise). The copy has no open stream.
    FMItem(const FMItem &other);
    FMItem &operator=(const FMItem &other);
    // Does not close an open stream: users call close().
    ~FMItem();

    const std::string &path() const { return m_path; }
    int32_t lastError() const { return m_lastError; }
    // The lstat record of the last successful query (all zero before one):
    // it describes a symbolic link itself, never its target.
    const struct stat &status() const { return m_status; }
    // The stream opened by open(); null when none is open.
    FILE *file() const { return m_file; }

    // Node kind from the status record (no query).
    bool isDirectory() const { return S_ISDIR(m_status.st_mode); }
    bool isRegularFile() const { return S_ISREG(m_status.st_mode); }
    bool isSymbolicLink() const { return S_ISLNK(m_status.st_mode); }

    // Runs lstat when the item is not known to exist or refresh is set;
    // returns whether it exists. A positive answer holds until a refresh.
    bool exists(bool refresh = false);
    bool refresh() { return exists(true); }

    // Opens an existing regular file (links are not) for reading text.
    // True only when the stream is open.
    bool open();
    // Closes the stream if one is open.
    void close();
    // Reads on from the stream (or from offset when it is not -1) in pieces of
    // at most 79 characters, and copies into out the first piece that begins
    // with prefix, line end included. False without a stream, with an empty
    // prefix, at end of file or on a read error. With stopAt, the search also
    // ends (false) at the first piece that begins a line and for which stopAt
    // answers true; that piece is consumed. A piece begins a line when it is
    // the first after open() or a seek, or the piece before it ended a line.
    // With lineStartOnly, a piece that continues a long line never matches.
    bool findLine(const std::string &prefix, std::string &out, int64_t offset = -1,
                  bool (*stopAt)(const char *lineStart) = nullptr, bool lineStartOnly = false);
    // First line (at most 79 characters, line end included when it fits) of
    // an existing regular file; empty otherwise.
    std::string readFirstLine();
    // Target of an existing symbolic link; empty otherwise.
    std::string readLink();

    std::string dirName() const { return dirName(m_path); }
    std::string baseName() const { return baseName(m_path); }
    // An existing item takes its canonical path and is queried again.
    FMItem &resolve();

    // Replaces out by the entries of the directory ("." and ".." skipped), as
    // items with path canonical-directory + "/" + name, not yet queried, in the
    // directory's own order. Returns their number; 0 for a missing item or
    // one that is not a directory (a link to one is not: resolve() first).
    unsigned int list(Common::list<FMItem> &out);
    // This item's path + "/" + the first entry name matching the shell pattern
    // (FNM_PATHNAME); with recursive, subdirectories are searched after the
    // names of this level. Empty when nothing matches.
    std::string findFirst(const std::string &pattern, bool recursive = false);
    // Appends the matching entries to out (not cleared) and returns how many;
    // with recursive, non-matching subdirectories are searched in listing
    // order; with firstOnly each directory contributes at most one own match.
    unsigned int findAll(const std::string &pattern, Common::list<FMItem> &out,
                         bool recursive = false, bool firstOnly = false);

    // From here on this item and every item its list, findFirst and findAll
    // hand out (and their copies) share one record of the directories they
    // list: each directory is read once, and what exists() learns of an
    // entry during a search serves every later search. For walks of one
    // tree that nothing changes meanwhile; the record lives as long as one
    // of those items.
    void rememberListings();

    // Text functions on a path.
    // POSIX dirname: "/a/b/" gives "/a", "a" gives ".", "/" gives "/", "" gives ".".
    static std::string dirName(const std::string &path);
    // POSIX basename: "/a/b/" gives "b", "/" gives "/", "" gives ".".
    static std::string baseName(const std::string &path);
    // Canonical absolute path (every link followed); empty on failure.
    static std::string realPath(const std::string &path);
    static std::string realBaseName(const std::string &path);
    // dirName steps from the canonical path down to "/" or "."; "/" is 0,
    // an unresolvable path 1.
    static unsigned int depth(const std::string &path);
    // levels 0: realBaseName; more levels than depth: "/"; otherwise the
    // canonical path with dirName applied levels times.
    static std::string ancestor(const std::string &path, unsigned int levels);

private:
    // Directory path to its entries as first listed.
    typedef std::map<std::string, Common::list<FMItem>> Listings;
    typedef std::shared_ptr<Listings> ListingsPtr;

    void copyFrom(const FMItem &other);
    // list without the shared record.
    unsigned int listInto(Common::list<FMItem> &out);
    // The entries of this directory: those recorded in listings (listed now
    // when they are not yet), or without a record those listed into local.
    Common::list<FMItem> &entries(const ListingsPtr &listings, Common::list<FMItem> &local);
    std::string findFirstIn(const ListingsPtr &listings, const std::string &pattern,
                            bool recursive);
    unsigned int findAllIn(const ListingsPtr &listings, const std::string &pattern,
                           Common::list<FMItem> &out, bool recursive, bool firstOnly);

    std::string m_path;
    int32_t m_lastError;
    bool m_exists;
    struct stat m_status;
    FILE *m_file;
    // Whether the next piece read from the stream begins a line.
    bool m_atLineStart;
    // The path is canonical up to its last name, which may still be a link:
    // an entry listed from a canonical directory, or a resolved item. A
    // listing of such an item that lstat shows to be a directory needs no
    // canonical-path query of its own.
    bool m_canonicalParent;
    // The shared record of rememberListings; the items kept in it hold none.
    ListingsPtr m_listings;
};

#endif
