#ifndef VARDEX_LIBOSTRAPLN_REPORTARCHIVE_H
#define VARDEX_LIBOSTRAPLN_REPORTARCHIVE_H

#include "controllerinfolisting.h"
#include "plreporthelper.h"

#include "deflatesegments.h"
#include "device.h"
#include "outputstream.h"
#include "sharedptr.h"

#include <ctime>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace OSTRAPLN_PRIVATE {

// Where an archive's members go as they are made: the archive itself, or a
// list that keeps them for it (KeptMembers).
class ArchiveMemberSink {
public:
    virtual ~ArchiveMemberSink() {}
    virtual void add(const std::string &name, const MemberData &data) = 0;
    void add(const std::string &name, const std::string &contents);
    // A member rendered in pieces: render writes its bytes to the stream it
    // is given, and they are deflated on a thread of their own meanwhile.
    virtual void addRendered(const std::string &name,
                             const std::function<void(Common::OutputStream &)> &render) = 0;
};

// One report archive being built in the helper's memory file: every member
// is dated with the report's time stamp and gets its checksum line; finish
// adds "report.checksum". A member of no bytes is left out (no member, no
// line), since the validator counts an empty member as missing; so is a
// second member of a name already added (two controllers without slot and
// serial number), since the validator would find the first under its line.
// After any
// error of the zip writer nothing more is added and finish discards the
// image, so no broken archive can be written out.
class ReportArchiveWriter : public ArchiveMemberSink {
public:
    // Opens a new archive; an archive still open is closed and replaced.
    ReportArchiveWriter(PLReportHelper &helper, std::time_t timeStamp);

    using ArchiveMemberSink::add;
    void add(const std::string &name, const MemberData &data) override;
    // A member rendered in pieces straight into its deflate stream; the same
    // rules hold as for add (no bytes: no member).
    void addRendered(const std::string &name,
                     const std::function<void(Common::OutputStream &)> &render) override;
    // A member already deflated at the members' level, its data copied as
    // it is; the same rules hold as for add. A document that is not whole
    // (or has failed) fails the archive.
    void addDeflated(const std::string &name, const Common::Compression::DeflateSegments &document,
                     bool whole);
    // Adds the checksum file; true when the archive is whole. The writer
    // stays open for WriteZip.
    bool finish();
    bool failed() const { return m_failed; }
    const std::string &checksumText() const { return m_checksumText; }

private:
    ReportArchiveWriter(const ReportArchiveWriter &) = delete;
    ReportArchiveWriter &operator=(const ReportArchiveWriter &) = delete;

    PLReportHelper &m_helper;
    std::time_t m_timeStamp;
    std::string m_checksumText;
    std::set<std::string> m_names;
    bool m_failed;
};

// Archive members made before the archive is, each deflated as it is made
// and kept, in the order made, until addTo hands them to an archive, where
// the archive's rules hold for them as for members added there.
class KeptMembers : public ArchiveMemberSink {
public:
    KeptMembers();
    ~KeptMembers() override;

    using ArchiveMemberSink::add;
    void add(const std::string &name, const MemberData &data) override;
    void addRendered(const std::string &name,
                     const std::function<void(Common::OutputStream &)> &render) override;
    void addTo(ReportArchiveWriter &archive) const;

private:
    KeptMembers(const KeptMembers &) = delete;
    KeptMembers &operator=(const KeptMembers &) = delete;

    struct Member {
        std::string name;
        std::unique_ptr<Common::Compression::DeflateSegments> document;
    };
    std::vector<Member> m_members;
};

// The members of an archive whose making reaches devices, in their order:
// with controllerDumps the crash dumps and debug tokens of the listed array
// controllers (addControllerDumpMembers, which sends them commands), then
// the device tree dump (writeDeviceTreeDump, with the listing given, else
// found now: it re-enumerates the whole tree, and describing the devices'
// operations sends commands too).
void addDeviceMembers(ArchiveMemberSink &sink, const std::string &ids, bool controllerDumps,
                      const ListedAdapters *listing);

// The viewer page with the HTML rendering in place of its first marker, and
// the note on metadata too large to show pointed at the XML member.
std::string insertViewerReport(const std::string &page, const std::string &html);
// The same written to the stream, the rendering written by render in its
// place (not at all when the page has no marker).
void writeViewerReport(Common::OutputStream &stream, const std::string &page,
                       const std::function<void(Common::OutputStream &)> &render);

// The page before and after its marker; false (texts untouched) when it has
// none.
bool viewerPageAround(const std::string &page, std::string &before, std::string &after);
// The text as the viewer member holds it: the metadata note pointed at the
// XML member.
std::string viewerMemberText(const std::string &text);
// Whether the member's text of a page and fragment put together is the
// member's texts of the pieces put together, for every fragment that
// begins with "<" and ends with ">": the phrase replaced holds neither.
bool viewerMemberTextSplits();
// The device tree dump member: the module root's tree dump, the "Prop
// Table" heading and the adapter listing (found before the dump re-enumerates
// the tree). False (text untouched) when the root is not a module root.
bool deviceTreeDumpText(const Common::shared_ptr<Core::Device> &root, std::string &text);
// The same written to the stream, never held whole, with the listing found
// already where one is given; false when the root is not a module root
// (nothing written) or the stream failed.
bool writeDeviceTreeDump(const Common::shared_ptr<Core::Device> &root, Common::OutputStream &stream,
                         const ListedAdapters *found = nullptr);

} // namespace OSTRAPLN_PRIVATE

#endif
