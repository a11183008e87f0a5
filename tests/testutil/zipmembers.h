#ifndef VARDEX_TESTS_ZIPMEMBERS_H
#define VARDEX_TESTS_ZIPMEMBERS_H

// Reads a zip archive on disk back with minizip: its members in archive
// order with their bytes.

#include "compressionzip.h"

#include <string>
#include <utility>
#include <vector>

namespace TestUtil {

typedef std::vector<std::pair<std::string, std::string>> ZipMembers;

// Every member (name, bytes) in archive order; empty when the file is no
// archive.
inline ZipMembers readZipMembers(const std::string &path) {
    ZipMembers members;
    unzFile archive = Common::Compression::openUnzipFile(path.c_str());
    if (archive == nullptr)
        return members;
    Common::list<std::string> names;
    Common::Compression::listZipFiles(archive, names);
    for (Common::list<std::string>::iterator it = names.begin(); it != names.end(); ++it) {
        uint64_t size = 0;
        std::string bytes;
        if (Common::Compression::getZipFileSize(archive, *it, &size) && size != 0) {
            bytes.resize(size_t(size));
            Common::Compression::ByteView view = {&bytes[0], bytes.size()};
            Common::Compression::readFileFromZip(archive, *it, view);
        }
        members.push_back(std::make_pair(*it, bytes));
    }
    Common::Compression::closeUnzipFile(archive);
    return members;
}

// The bytes of the member of that name; empty when there is none.
inline std::string zipMember(const ZipMembers &members, const std::string &name) {
    for (const auto &member : members)
        if (member.first == name)
            return member.second;
    return std::string();
}

} // namespace TestUtil

#endif
