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
#include <set>
#include <string>

namespace OSTRAPLN_PRIVATE {

// One report archive being built in the helper's memory file: every member
// is dated with the report's time stamp and gets its checksum line; finish
// adds "report.checksum". A member of no bytes is left out (no member, no
// line), since the validator counts an empty member as missing; so is a
// second member of a name already added (two controllers without slot and
// serial number), since the validator would find the first under its line.
// After any
// error of the zip writer nothing more is added and finish discards the
// image, so no broken archive can be written out.
class ReportArchiveWriter {
public:
    // Opens a new archive; an archive still open is closed and replaced.
    ReportArchiveWriter(PLReportHelper &helper, std::time_t timeStamp);

    void add(const std::string &name, const MemberData &data);
    void add(const std::string &name, const std::string &contents);
    // A member rendered in pieces straight into its deflate stream: render
    // writes the member's bytes to the stream it is given, and they are
    // deflated on a thread of their own meanwhile. The same rules hold as
    // for add (no bytes: no member).
    void addRendered(const std::string &name,
                     const std::function<void(Common::OutputStream &)> &render);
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
