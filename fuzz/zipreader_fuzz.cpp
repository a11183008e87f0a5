// The zip reader on arbitrary bytes: the bytes become a memory file, which
// is opened as an archive; every member is listed, sized and read.
#include "compressionzip.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

namespace Zip = Common::Compression;

// What one member read may take: enough for every member a real archive
// of the tool holds in a fuzz input.
const uint64_t ZIP_FUZZ_READ_LIMIT = 1 << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Zip::_ZipInMemoryFile file;
    voidpf handle =
        Zip::_ZipInMemoryFile::_ZIMF_open_file(&file, nullptr, ZLIB_FILEFUNC_MODE_CREATE);
    if (handle == nullptr)
        return 0;
    if (size != 0)
        Zip::_ZipInMemoryFile::_ZIMF_write_file(&file, handle, data, size);
    Zip::_ZipInMemoryFile::_ZIMF_close_file(&file, handle);

    unzFile archive = Zip::openUnzipFile(file);
    if (archive == nullptr)
        return 0;
    Common::list<std::string> names;
    Zip::listZipFiles(archive, names);
    // A name that is no member, and each member by its name.
    names.push_back("absent.txt");
    for (const std::string &name : names) {
        uint64_t memberSize = 0;
        if (!Zip::getZipFileSize(archive, name, &memberSize))
            continue;
        std::vector<char> bytes(memberSize < ZIP_FUZZ_READ_LIMIT ? memberSize + 1
                                                                 : ZIP_FUZZ_READ_LIMIT);
        Zip::ByteView view = {bytes.data(), bytes.size()};
        Zip::readFileFromZip(archive, name, view);
    }
    Zip::closeUnzipFile(archive);
    return 0;
}
