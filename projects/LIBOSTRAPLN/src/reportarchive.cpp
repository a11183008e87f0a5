#include "reportarchive.h"

#include "controllerlogs.h"
#include "plnglobals.h"
#include "propertytree.h"
#include "reportgenerator.h"
#include "reportpages.h"

#include "compressionzip.h"
#include "outputstream.h"
#include "schemamodroot.h"
#include "serialworker.h"
#include "threadnames.h"

#include <cstdio>
#include <utility>

namespace OSTRAPLN_PRIVATE {

namespace {

const char *const ARCHIVE_VIEWER_MARKER = "<!.DiagHtmlOutput>";
const char *const ARCHIVE_SAVE_PHRASE = "by clicking on the \"Save Report\" button below";
const char *const ARCHIVE_SAVE_REPLACEMENT = "in KVRReport.xml";
const char *const ARCHIVE_PROP_TABLE =
    "\n\n***********************************************************\n\t\t\tProp Table\n";
const char *const ARCHIVE_CHECKSUM_NAME = "report.checksum";

MemberData archiveMemberOf(const std::string &contents) {
    MemberData data = {contents.data(), contents.size()};
    return data;
}

} // namespace

std::string formatHex32(uint32_t value) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char digits[3] = {0};
        std::snprintf(digits, sizeof(digits), "%02X",
                      static_cast<unsigned>((value >> shift) & 0xFF));
        text += digits;
    }
    return text;
}

bool PLReportHelper::AddZipMember(const std::string &name, const std::time_t *timeStamp,
                                  const MemberData &data, zipFile handle) {
    if (!m_zipFile.isOpen())
        return false;
    if (handle != nullptr)
        m_zipHandle = handle;
    const Common::Compression::ByteView bytes = {const_cast<char *>(data.data), data.length};
    return Common::Compression::addFileToZip(m_zipHandle, name, timeStamp, bytes);
}

namespace {

std::string checksumLine(const std::string &name, uint32_t length, unsigned long sum) {
    return name + ":" + formatHex32(length) + ":" + formatHex32(static_cast<uint32_t>(sum)) +
           ";\r\n";
}

} // namespace

std::string PLReportHelper::AppendChecksumLine(const std::string &name, const MemberData &data) {
    // Members are never larger than 32 bits can count (the zip writer
    // refuses them).
    const uint32_t length = static_cast<uint32_t>(data.length);
    return checksumLine(name, length, Common::Compression::adler32(data.data, length));
}

Common::OutputStream &PLReportHelper::WriteZip(Common::OutputStream &stream) {
    if (m_zipFile.isOpen()) {
        const bool closed = Common::Compression::closeZipFile(m_zipHandle);
        m_zipHandle = nullptr;
        // An archive without its central directory is no archive: none is
        // written.
        if (!closed)
            m_zipFile.discard();
    }
    m_zipFile.writeTo(stream);
    return stream;
}

void PLReportHelper::BuildReportArchive(const std::string &ids, bool ssd, std::time_t timeStamp,
                                        const KeptMembers *deviceMembers,
                                        const ListedAdapters *listing) {
    ReportArchiveWriter archive(*this, timeStamp);
    // Each document is rendered straight into its member, never held whole.
    const auto rendered = [this](int format) {
        return [this, format](Common::OutputStream &stream) {
            m_generator.writeReport(stream, format);
        };
    };
    if (ssd) {
        archive.addRendered("ZentaSSDWearGaugeReport.txt", rendered(OSTRAPLN::FORMAT_TEXT));
        archive.add("ZentaSSDWearGaugeReport.htm",
                    ssdWearGaugePage(deniedNodesNoted(*PropertyFactory::GetRoot(std::string()))));
        archive.addRendered("ZentaSSDWearGaugeReport.js", rendered(OSTRAPLN::FORMAT_JSON));
    } else {
        const StreamedDocuments *written = m_generator.streamedDocuments();
        if (written != nullptr) {
            // Written during the walk: the deflated documents go in as they are.
            archive.addDeflated("KVRReport.htm", written->htmlMember(), written->good());
            archive.addDeflated("KVRReport.txt", written->textMember(), written->good());
            archive.addDeflated("KVRReport.xml", written->xmlMember(), written->good());
        } else {
            archive.addRendered("KVRReport.htm", [&rendered](Common::OutputStream &stream) {
                writeViewerReport(stream, viewerPageText(), rendered(OSTRAPLN::FORMAT_HTML));
            });
            archive.addRendered("KVRReport.txt", rendered(OSTRAPLN::FORMAT_TEXT));
            archive.addRendered("KVRReport.xml", rendered(OSTRAPLN::FORMAT_XML));
        }
        addSerialLogMembers(archive, ids);
    }
    if (deviceMembers != nullptr)
        deviceMembers->addTo(archive);
    else
        addDeviceMembers(archive, ids, !ssd, listing);
    archive.finish();
}

void addDeviceMembers(ArchiveMemberSink &sink, const std::string &ids, bool controllerDumps,
                      const ListedAdapters *listing) {
    if (controllerDumps)
        addControllerDumpMembers(sink, ids);
    sink.addRendered("koralapiDump.txt", [listing](Common::OutputStream &stream) {
        writeDeviceTreeDump(PLNGlobals.m_root, stream, listing);
    });
}

// ---- ArchiveMemberSink ----

void ArchiveMemberSink::add(const std::string &name, const std::string &contents) {
    add(name, archiveMemberOf(contents));
}

// ---- KeptMembers ----

KeptMembers::KeptMembers() : m_members() {}

KeptMembers::~KeptMembers() {}

void KeptMembers::add(const std::string &name, const MemberData &data) {
    std::unique_ptr<Common::Compression::DeflateSegments> document(
        new Common::Compression::DeflateSegments);
    document->write(data.data, data.length);
    document->finish();
    m_members.push_back(Member{name, std::move(document)});
}

void KeptMembers::addRendered(const std::string &name,
                              const std::function<void(Common::OutputStream &)> &render) {
    std::unique_ptr<Common::Compression::DeflateSegments> document(
        new Common::Compression::DeflateSegments);
    {
        // Deflated on a thread of its own while render goes on making it.
        Common::Synchronization::WorkerOutputStream beside(*document, Common::ThreadNames::MEMBER);
        render(beside);
        beside.finish();
    }
    document->finish();
    m_members.push_back(Member{name, std::move(document)});
}

void KeptMembers::addTo(ReportArchiveWriter &archive) const {
    for (const Member &member : m_members)
        archive.addDeflated(member.name, *member.document, member.document->finished());
}

// ---- ReportArchiveWriter ----

ReportArchiveWriter::ReportArchiveWriter(PLReportHelper &helper, std::time_t timeStamp)
    : m_helper(helper), m_timeStamp(timeStamp), m_checksumText(), m_names(), m_failed(false) {
    if (m_helper.m_zipFile.isOpen())
        Common::Compression::closeZipFile(m_helper.m_zipHandle);
    m_helper.m_zipHandle = Common::Compression::openZipFile(m_helper.m_zipFile);
    m_failed = m_helper.m_zipHandle == nullptr;
}

void ReportArchiveWriter::add(const std::string &name, const MemberData &data) {
    if (m_failed || data.length == 0 || !m_names.insert(name).second)
        return;
    if (!m_helper.AddZipMember(name, &m_timeStamp, data, m_helper.m_zipHandle)) {
        m_failed = true;
        return;
    }
    m_checksumText += m_helper.AppendChecksumLine(name, data);
}

void ReportArchiveWriter::addRendered(const std::string &name,
                                      const std::function<void(Common::OutputStream &)> &render) {
    if (m_failed || m_names.count(name) != 0)
        return;
    // Without an open archive the member fails with its first bytes.
    Common::Compression::ZipMemberWriter member(
        m_helper.m_zipFile.isOpen() ? m_helper.m_zipHandle : nullptr, name, &m_timeStamp);
    {
        // Deflated on a thread of its own while render goes on making it.
        Common::Synchronization::WorkerOutputStream beside(member, Common::ThreadNames::MEMBER);
        render(beside);
        beside.finish();
    }
    if (!member.close()) {
        m_failed = true;
        return;
    }
    if (!member.opened())
        return;
    m_names.insert(name);
    m_checksumText += checksumLine(name, static_cast<uint32_t>(member.length()), member.adler());
}

void ReportArchiveWriter::addDeflated(const std::string &name,
                                      const Common::Compression::DeflateSegments &document,
                                      bool whole) {
    if (m_failed || m_names.count(name) != 0)
        return;
    if (!whole || !document.good()) {
        m_failed = true;
        return;
    }
    if (document.length() == 0)
        return;
    if (!m_helper.m_zipFile.isOpen() || !Common::Compression::addDeflatedFileToZip(
                                            m_helper.m_zipHandle, name, &m_timeStamp, document)) {
        m_failed = true;
        return;
    }
    m_names.insert(name);
    m_checksumText +=
        checksumLine(name, static_cast<uint32_t>(document.length()), document.adler32());
}

bool ReportArchiveWriter::finish() {
    if (!m_failed)
        m_failed = !m_helper.AddZipMember(ARCHIVE_CHECKSUM_NAME, &m_timeStamp,
                                          archiveMemberOf(m_checksumText), nullptr);
    if (m_failed) {
        Common::Compression::closeZipFile(m_helper.m_zipHandle);
        m_helper.m_zipHandle = nullptr;
        m_helper.m_zipFile.discard();
    }
    return !m_failed;
}

// ---- member contents ----

std::string insertViewerReport(const std::string &page, const std::string &html) {
    std::string before, after;
    if (!viewerPageAround(page, before, after))
        return viewerMemberText(page);
    before.reserve(before.size() + html.size() + after.size());
    before += html;
    before += after;
    return viewerMemberText(before);
}

bool viewerPageAround(const std::string &page, std::string &before, std::string &after) {
    const std::string marker = ARCHIVE_VIEWER_MARKER;
    const std::string::size_type at = page.find(marker);
    if (at == std::string::npos)
        return false;
    before.assign(page, 0, at);
    after.assign(page, at + marker.size(), std::string::npos);
    return true;
}

std::string viewerMemberText(const std::string &text) {
    return replaceAll(text, ARCHIVE_SAVE_PHRASE, ARCHIVE_SAVE_REPLACEMENT);
}

bool viewerMemberTextSplits() {
    const std::string phrase = ARCHIVE_SAVE_PHRASE;
    return phrase.find_first_of("<>") == std::string::npos;
}

void writeViewerReport(Common::OutputStream &stream, const std::string &page,
                       const std::function<void(Common::OutputStream &)> &render) {
    ReplacingOutputStream replacing(stream, ARCHIVE_SAVE_PHRASE, ARCHIVE_SAVE_REPLACEMENT);
    const std::string marker = ARCHIVE_VIEWER_MARKER;
    const std::string::size_type at = page.find(marker);
    if (at == std::string::npos) {
        replacing.write(page.data(), page.size());
    } else {
        replacing.write(page.data(), at);
        render(replacing);
        replacing.write(page.data() + at + marker.size(), page.size() - at - marker.size());
    }
    replacing.finish();
}

bool writeDeviceTreeDump(const Common::shared_ptr<Core::Device> &root, Common::OutputStream &stream,
                         const ListedAdapters *found) {
    Schema::ModRoot *moduleRoot = dynamic_cast<Schema::ModRoot *>(root.get());
    if (moduleRoot == nullptr)
        return false;
    // The listing is found before the dump re-enumerates the tree, and
    // written after it: it says every node refused until then.
    ListedAdapters foundNow;
    if (found == nullptr)
        foundNow = findListedAdapters();
    moduleRoot->DumpTree(stream);
    stream.writeText(ARCHIVE_PROP_TABLE);
    writeAdapterListing(found != nullptr ? *found : foundNow, stream);
    return stream.good();
}

bool deviceTreeDumpText(const Common::shared_ptr<Core::Device> &root, std::string &text) {
    Common::OutputStreamToBuffer buffer;
    if (!writeDeviceTreeDump(root, buffer))
        return false;
    text = std::move(buffer.getBuffer());
    return true;
}

} // namespace OSTRAPLN_PRIVATE
