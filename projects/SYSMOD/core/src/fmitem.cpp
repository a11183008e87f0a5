#include "fmitem.h"

#include "checked.h"
#include "sysmodseams.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fnmatch.h>
#include <unistd.h>

// Last, so that basename is the POSIX one (trailing slashes dropped).
#include <libgen.h>

using Interface::SysMod::rootedPath;
using Interface::SysMod::unrootedPath;

namespace {

const size_t LINE_BUFFER_SIZE = 80;
const size_t LINK_BUFFER_STEP = 256;
// No link target is longer than a path can be; stop growing well past that.
const size_t LINK_BUFFER_LIMIT = 64 * 1024;

// dirname or basename of a private copy of the text.
std::string onCopy(const std::string &path, char *(*function)(char *)) {
    size_t size = path.size() + 1;
    char *copy = static_cast<char *>(std::malloc(size));
    if (copy == nullptr)
        return std::string();
    Common::checkedMemcpy(copy, size, path.c_str(), size);
    std::string result = function(copy);
    std::free(copy);
    return result;
}

char *posixDirName(char *path) { return ::dirname(path); }
char *posixBaseName(char *path) { return basename(path); }

bool matches(const std::string &pattern, const std::string &name) {
    return ::fnmatch(pattern.c_str(), name.c_str(), FNM_PATHNAME) == 0;
}

} // namespace

FMItem::FMItem(const std::string &path)
    : m_path(path), m_lastError(0), m_exists(false), m_file(nullptr), m_atLineStart(true),
      m_canonicalParent(false) {
    std::memset(&m_status, 0, sizeof(m_status));
}

FMItem::FMItem(const FMItem &other)
    : m_lastError(0), m_exists(false), m_file(nullptr), m_atLineStart(true),
      m_canonicalParent(false) {
    copyFrom(other);
}

FMItem &FMItem::operator=(const FMItem &other) {
    if (this != &other)
        copyFrom(other);
    return *this;
}

FMItem::~FMItem() {}

void FMItem::copyFrom(const FMItem &other) {
    m_path = other.m_path;
    m_lastError = other.m_lastError;
    m_exists = other.m_exists;
    if (m_exists)
        Common::checkedMemcpy(&m_status, sizeof(m_status), &other.m_status, sizeof(m_status));
    else
        std::memset(&m_status, 0, sizeof(m_status));
    m_file = nullptr;
    m_atLineStart = true;
    m_canonicalParent = other.m_canonicalParent;
    m_listings = other.m_listings;
}

bool FMItem::exists(bool refresh) {
    if (m_exists && !refresh)
        return true;
    struct stat status;
    if (::lstat(rootedPath(m_path).c_str(), &status) == 0) {
        m_status = status;
        m_lastError = 0;
        m_exists = true;
    } else {
        m_lastError = errno;
        m_exists = false;
        std::memset(&m_status, 0, sizeof(m_status));
    }
    return m_exists;
}

bool FMItem::open() {
    if (!exists() || !isRegularFile())
        return false;
    // A stream left open by an earlier call would be lost; close it.
    close();
    m_file = std::fopen(rootedPath(m_path).c_str(), "rt");
    m_atLineStart = true;
    return m_file != nullptr;
}

void FMItem::close() {
    if (m_file != nullptr)
        std::fclose(m_file);
    m_file = nullptr;
}

bool FMItem::findLine(const std::string &prefix, std::string &out, int64_t offset,
                      bool (*stopAt)(const char *lineStart), bool lineStartOnly) {
    if (m_file == nullptr)
        return false;
    if (offset != -1) {
        if (::fseeko(m_file, off_t(offset), SEEK_SET) != 0)
            return false;
        // After a seek the next piece counts as beginning a line.
        m_atLineStart = true;
    }
    char buffer[LINE_BUFFER_SIZE];
    // fgets answers null at end of file and on a read error alike: either ends the search.
    while (std::fgets(buffer, sizeof(buffer), m_file) != nullptr) {
        const bool lineStart = m_atLineStart;
        const size_t length = std::strlen(buffer);
        m_atLineStart = length > 0 && buffer[length - 1] == '\n';
        if (lineStart && stopAt != nullptr && stopAt(buffer))
            return false;
        if ((lineStart || !lineStartOnly) && !prefix.empty() &&
            std::strncmp(buffer, prefix.c_str(), prefix.size()) == 0) {
            out = buffer;
            return true;
        }
    }
    return false;
}

std::string FMItem::readFirstLine() {
    if (!exists() || !isRegularFile())
        return std::string();
    FILE *file = std::fopen(rootedPath(m_path).c_str(), "rt");
    if (file == nullptr)
        return std::string();
    char buffer[LINE_BUFFER_SIZE];
    std::string line;
    if (std::fgets(buffer, sizeof(buffer), file) != nullptr)
        line = buffer;
    std::fclose(file);
    return line;
}

std::string FMItem::readLink() {
    if (!exists() || !isSymbolicLink())
        return std::string();
    size_t size = size_t(m_status.st_size);
    if (size == 0 || size > LINK_BUFFER_LIMIT)
        size = LINK_BUFFER_STEP;
    std::string host = rootedPath(m_path);
    for (; size <= LINK_BUFFER_LIMIT; size += LINK_BUFFER_STEP) {
        std::vector<char> buffer(size);
        ssize_t length = ::readlink(host.c_str(), buffer.data(), buffer.size());
        if (length < 0)
            return std::string();
        if (size_t(length) < size)
            return unrootedPath(std::string(buffer.data(), size_t(length)));
        // The target may have been cut: try again with a larger buffer.
    }
    return std::string();
}

FMItem &FMItem::resolve() {
    if (exists()) {
        m_path = realPath(m_path);
        m_canonicalParent = !m_path.empty();
        exists(true);
    }
    return *this;
}

unsigned int FMItem::list(Common::list<FMItem> &out) {
    if (!m_listings)
        return listInto(out);
    Common::list<FMItem> unused;
    out = entries(m_listings, unused);
    for (Common::list<FMItem>::iterator it = out.begin(); it != out.end(); ++it)
        it->m_listings = m_listings;
    return static_cast<unsigned int>(out.size());
}

unsigned int FMItem::listInto(Common::list<FMItem> &out) {
    out.clear();
    if (!exists() || !isDirectory()) {
        m_lastError = errno;
        return 0;
    }
    // A directory itself (lstat says so, so not a link) below a canonical
    // directory has its canonical path already.
    const std::string base = m_canonicalParent ? m_path : realPath(m_path);
    DIR *directory = ::opendir(rootedPath(base).c_str());
    if (directory == nullptr) {
        m_lastError = errno;
        return 0;
    }
    unsigned int count = 0;
    const auto add = [&out, &base, &count](const char *name) {
        FMItem item(base + "/" + name);
        // Below "/" the path starts with "//", which is not the canonical form.
        item.m_canonicalParent = base.size() > 1;
        out.push_back(item);
        ++count;
    };
    // Without an order installed each entry is taken as the kernel lists it;
    // only an order needs the names gathered first.
    const bool ordered = Interface::SysMod::listingOrderInstalled();
    std::vector<std::string> names;
    for (;;) {
        struct dirent *entry = ::readdir(directory);
        if (entry == nullptr)
            break;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        if (ordered)
            names.push_back(entry->d_name);
        else
            add(entry->d_name);
    }
    ::closedir(directory);
    if (ordered) {
        Interface::SysMod::orderListing(base, names);
        for (const std::string &name : names)
            add(name.c_str());
    }
    return count;
}

void FMItem::rememberListings() {
    if (!m_listings)
        m_listings = std::make_shared<Listings>();
}

Common::list<FMItem> &FMItem::entries(const ListingsPtr &listings, Common::list<FMItem> &local) {
    if (!listings) {
        listInto(local);
        return local;
    }
    const std::pair<Listings::iterator, bool> added = listings->try_emplace(m_path);
    if (added.second)
        listInto(added.first->second);
    return added.first->second;
}

std::string FMItem::findFirst(const std::string &pattern, bool recursive) {
    return findFirstIn(m_listings, pattern, recursive);
}

std::string FMItem::findFirstIn(const ListingsPtr &listings, const std::string &pattern,
                                bool recursive) {
    Common::list<FMItem> local;
    Common::list<FMItem> &found = entries(listings, local);
    for (Common::list<FMItem>::iterator it = found.begin(); it != found.end(); ++it) {
        std::string name = baseName(it->path());
        if (matches(pattern, name))
            return m_path + "/" + name;
    }
    if (recursive) {
        for (Common::list<FMItem>::iterator it = found.begin(); it != found.end(); ++it) {
            if (it->exists() && it->isDirectory()) {
                std::string below = it->findFirstIn(listings, pattern, true);
                if (!below.empty())
                    return below;
            }
        }
    }
    return std::string();
}

unsigned int FMItem::findAll(const std::string &pattern, Common::list<FMItem> &out, bool recursive,
                             bool firstOnly) {
    return findAllIn(m_listings, pattern, out, recursive, firstOnly);
}

unsigned int FMItem::findAllIn(const ListingsPtr &listings, const std::string &pattern,
                               Common::list<FMItem> &out, bool recursive, bool firstOnly) {
    Common::list<FMItem> local;
    Common::list<FMItem> &found = entries(listings, local);
    unsigned int count = 0;
    for (Common::list<FMItem>::iterator it = found.begin(); it != found.end(); ++it) {
        if (matches(pattern, baseName(it->path()))) {
            FMItem match(*it);
            match.m_listings = listings;
            out.push_back(std::move(match));
            ++count;
            if (firstOnly)
                break;
        } else if (recursive && it->exists() && it->isDirectory()) {
            count += it->findAllIn(listings, pattern, out, true, firstOnly);
        }
    }
    return count;
}

std::string FMItem::dirName(const std::string &path) { return onCopy(path, &posixDirName); }

std::string FMItem::baseName(const std::string &path) { return onCopy(path, &posixBaseName); }

std::string FMItem::realPath(const std::string &path) {
    char *canonical = ::realpath(rootedPath(path).c_str(), nullptr);
    if (canonical == nullptr)
        return std::string();
    std::string result = unrootedPath(canonical);
    std::free(canonical);
    return result;
}

std::string FMItem::realBaseName(const std::string &path) { return baseName(realPath(path)); }

unsigned int FMItem::depth(const std::string &path) {
    std::string current = realPath(path);
    unsigned int steps = 0;
    while (current != "/" && current != ".") {
        current = dirName(current);
        ++steps;
    }
    return steps;
}

std::string FMItem::ancestor(const std::string &path, unsigned int levels) {
    if (levels == 0)
        return realBaseName(path);
    if (levels > depth(path))
        return "/";
    std::string current = realPath(path);
    for (unsigned int i = 0; i < levels; ++i)
        current = dirName(current);
    return current;
}
