#ifndef VARDEX_LIBOSTRAPLN_STREAMEDDOCUMENTS_H
#define VARDEX_LIBOSTRAPLN_STREAMEDDOCUMENTS_H

#include "deflatesegments.h"
#include "htmlreportwriter.h"
#include "propertytree.h"
#include "sharedptr.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace OSTRAPLN_PRIVATE {

// The diagnostic report's archive documents (the viewer page with the HTML
// fragment, the plain text and the XML) written device by device while the
// walk builds the property tree, each straight into its deflate segments,
// so that only a small part of the tree is alive at any time.
//
// The walk tells each device node it appends (under the root or under the
// last node appended and not finished yet) and when it is done with a node
// and its descendants. A node is written once its own children are all
// there: when its first device child comes, or when it is finished without
// one; the parts of a document that need what comes later (the HTML and
// text heads with every controller and its errors, a device's rows of
// attached devices, the node that placeTop puts at the report's top) are
// holes, filled when that is known. Once written, a
// node's own children go (but a top-level controller's error sections),
// and once a top-level controller is finished, its devices go too. A child
// of the root without a marketing name stands in the heads as a header
// property: its subtree is kept whole and written only in the XML.
//
// The documents are what rendering the whole tree would make, byte for
// byte; the tree left is what the heads read. text() gives the tree's
// rendering in a format as the tree would, re-rendered from the documents:
// the HTML fragment with the note of the archive's page as the tree has it,
// and its alternating rows as a new rendering would open them now.
class StreamedDocuments {
public:
    // Starts on the root, its header properties already added. Whether
    // the built-in viewer page allows it is asked first (usable).
    explicit StreamedDocuments(const Common::shared_ptr<PropertyComposite> &root);
    ~StreamedDocuments();

    // False when the viewer page cannot be put together from pieces.
    static bool usable();

    void deviceAdded(const Common::shared_ptr<PropertyComposite> &parent,
                     const Common::shared_ptr<PropertyComposite> &node);
    // Appends the node under the parent and tells it, for a walk that hands
    // its nodes over and names them by address from then on: the parent
    // must be the last node appended and not finished yet. Any other parent
    // is not touched (it may be gone); the node is left out and the
    // documents fail.
    void appendDevice(const PropertyComposite *parent,
                      const Common::shared_ptr<PropertyComposite> &node);
    void deviceFinished(const PropertyComposite *node);
    // A node for the report's top, after the header properties and before
    // the first controller, known only once the walk is done: finish puts
    // it there, into the tree and into the documents' places kept for it.
    void placeTop(const Common::shared_ptr<PropertyComposite> &node);
    // Writes what the nodes still open need, the heads, and ends the
    // documents. False when a document failed or the events did not fit the
    // tree (a node finished that was not the last open one).
    bool finish();
    bool good() const;

    const PropertyComposite *root() const { return m_root.get(); }
    // The members, once finished.
    const Common::Compression::DeflateSegments &htmlMember() const { return m_html; }
    const Common::Compression::DeflateSegments &textMember() const { return m_text; }
    const Common::Compression::DeflateSegments &xmlMember() const { return m_xml; }

    // The report in a format (OSTRAPLN::FORMAT_*) as the tree renders it;
    // empty for a format the diagnostic report has no writer for, or before
    // finish.
    std::string text(int format);

private:
    StreamedDocuments(const StreamedDocuments &) = delete;
    StreamedDocuments &operator=(const StreamedDocuments &) = delete;

    struct Open {
        Common::shared_ptr<PropertyComposite> node;
        unsigned int depth;
        // Its subtree is kept whole and written only in the XML.
        bool kept;
        bool opened;
        bool emptyElement;
        bool attachedHole;
        std::size_t hole;
        // Its children before this position are written (or are devices).
        std::size_t written;

        // The root stands at depth 0, its children (top-level) at 1.
        bool root() const { return depth == 0; }
        bool topLevel() const { return depth == 1; }
    };

    // Where the HTML fragment's alternating rows and metadata notes begin,
    // counted in the bytes written to the member's stream.
    class Marks : public HtmlMemberMarks {
    public:
        explicit Marks(const Common::Compression::DeflateSegments &stream);
        void alternatingRow(const std::string &text) override;
        void metadataNote(std::string &text, const char *note) override;

        const Common::Compression::DeflateSegments &m_stream;
        // The rows' places as differences, seven bits a byte.
        std::string m_rows;
        uint64_t m_lastRow;
        uint64_t m_rowCount;
        std::vector<uint64_t> m_notes;
    };

    void open(Open &entry, bool withDevice);
    void writeChildren(Open &entry, std::size_t last);
    void close(Open &entry);
    // Writes what the last open node still needs and ends it.
    void finishLast();
    // Puts the node of placeTop into the root and its places.
    void writeTop();
    std::size_t openHtmlHole();
    void fillHtmlHole(std::size_t hole, const std::string &text);
    std::string htmlFragment();

    Common::shared_ptr<PropertyComposite> m_root;
    Common::Compression::DeflateSegments m_html;
    Common::Compression::DeflateSegments m_text;
    Common::Compression::DeflateSegments m_xml;
    std::vector<Open> m_open;
    std::string m_pageBefore;
    std::string m_pageAfter;
    std::size_t m_htmlHead;
    std::size_t m_textHead;
    // The places of the node for the report's top (placeTop): the XML's
    // behind the root's header properties, kept once the root is written.
    std::size_t m_htmlTop;
    std::size_t m_textTop;
    std::size_t m_xmlTop;
    bool m_xmlTopKept;
    Common::shared_ptr<PropertyComposite> m_top;
    // Each HTML hole in the order opened: its segment, where it stands in
    // the stream's bytes, and its text's length.
    struct HtmlHole {
        std::size_t segment;
        uint64_t place;
        uint64_t length;
    };
    std::vector<HtmlHole> m_htmlHoles;
    Marks m_marks;
    // The alternating-row flag when the fragment began.
    bool m_rowsStartedWith;
    bool m_misfit;
    bool m_finished;
};

} // namespace OSTRAPLN_PRIVATE

#endif
