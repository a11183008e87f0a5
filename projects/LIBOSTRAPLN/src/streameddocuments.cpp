/*
 * Renders a growing tree of device properties as HTML, plain text and XML at the same time,
 * deflating as it goes so that written properties can leave the tree early. The stack m_open
 * mirrors the path from the root to the device being filled: deviceAdded or appendDevice pushes an
 * entry, deviceFinished writes the rest of it and pops it. Parts known only at the end go into
 * holes opened ahead of time, which finish() fills. A call that does not match the stack sets
 * m_misfit, after which further devices are ignored and good() stays false. After finish(), text()
 * inflates one document, and the HTML is patched at the places Marks recorded.
 */
#include "streameddocuments.h"

#include "deniednodeentries.h"
#include "libostrapln.h"
#include "plaintextwriter.h"
#include "propertyrendering.h"
#include "reportarchive.h"
#include "reportpages.h"

#include "outputstream.h"

#include <algorithm>

namespace OSTRAPLN_PRIVATE {

namespace {

const char STREAMED_ROW_OPENING[] = "<tr class=\"altRowColor\">";
const char STREAMED_ROW_PLAIN[] = "<tr>";

bool streamedIsDevice(Property &child) { return textIs(child.GetName(), "Device"); }

bool streamedIsErrors(Property &child) { return textIs(child.GetName(), "Errors"); }

// Top-level controllers keep their errors as well as their devices, because the heads written in
// finish() still read both.
bool streamedIsDeviceOrErrors(Property &child) {
    return streamedIsDevice(child) || streamedIsErrors(child);
}

} // namespace

StreamedDocuments::Marks::Marks(const Common::Compression::DeflateSegments &stream)
    : m_stream(stream), m_rows(), m_lastRow(0), m_rowCount(0), m_notes() {}

// Remembers where a table row starts, counting the bytes already in the stream plus those still
// waiting in text. Only the distance from the previous row is stored, seven bits to a byte, lowest
// first, with the high bit set while more follow. A step of 300 becomes 0xAC 0x02. htmlFragment()
// decodes this, so both must change together.
void StreamedDocuments::Marks::alternatingRow(const std::string &text) {
    const uint64_t at = m_stream.streamLength() + text.size();
    uint64_t step = at - m_lastRow;
    m_lastRow = at;
    ++m_rowCount;
    do {
        const unsigned char low = static_cast<unsigned char>(step & 0x7F);
        step >>= 7;
        m_rows += static_cast<char>(step != 0 ? low | 0x80 : low);
    } while (step != 0);
}

// The place is taken before the note is appended, so it points at the note's first byte, where
// htmlFragment() later compares and replaces it.
void StreamedDocuments::Marks::metadataNote(std::string &text, const char *note) {
    m_notes.push_back(m_stream.streamLength() + text.size());
    text += viewerMemberText(note);
}

// Tests the same two conditions that make the constructor set m_misfit, so a caller can ask before
// building an object that would refuse all devices.
bool StreamedDocuments::usable() {
    std::string before, after;
    return viewerMemberTextSplits() && viewerPageAround(viewerPageText(), before, after);
}

StreamedDocuments::StreamedDocuments(const Common::shared_ptr<PropertyComposite> &root)
    : m_root(root), m_html(), m_text(), m_xml(), m_open(), m_pageBefore(), m_pageAfter(),
      m_htmlHead(0), m_textHead(0), m_htmlTop(0), m_textTop(0), m_xmlTop(0), m_xmlTopKept(false),
      m_top(), m_htmlHoles(), m_marks(m_html), m_rowsStartedWith(htmlAlternateRow), m_misfit(false),
      m_finished(false) {
    m_misfit =
        !viewerMemberTextSplits() || !viewerPageAround(viewerPageText(), m_pageBefore, m_pageAfter);
    // Each member is deflated on a thread of its own while the documents
    // are rendered.
    m_html.deflateBeside();
    m_text.deflateBeside();
    m_xml.deflateBeside();
    // The holes must be opened before any other HTML or text is written, head first and top
    // second, since their content belongs in front of all devices although it is rendered last.
    m_htmlHead = openHtmlHole();
    m_textHead = m_text.openHole();
    m_htmlTop = openHtmlHole();
    m_textTop = m_text.openHole();
    m_xml.writeText(XML_DECLARATION);
    // The root is the bottom entry, at depth 0. It is not opened yet, so its XML element is
    // written only when the first device arrives or at the finish.
    const Open top = {m_root, 0, false, false, false, false, 0, 0};
    m_open.push_back(top);
}

StreamedDocuments::~StreamedDocuments() {}

bool StreamedDocuments::good() const {
    return !m_misfit && m_html.good() && m_text.good() && m_xml.good();
}

// Notes the stream length at the hole, which does not count what holes hold, and returns an index
// into m_htmlHoles rather than the segment. Holes are thus listed in stream order, which
// htmlFragment() relies on when it adds up their lengths.
std::size_t StreamedDocuments::openHtmlHole() {
    const HtmlHole hole = {m_html.openHole(), m_html.streamLength(), 0};
    m_htmlHoles.push_back(hole);
    return m_htmlHoles.size() - 1;
}

void StreamedDocuments::fillHtmlHole(std::size_t hole, const std::string &text) {
    m_htmlHoles[hole].length = text.size();
    m_html.fillHole(m_htmlHoles[hole].segment, text);
}

// Expects node to be the last child of parent already, and parent to be the innermost open entry.
// Anything else is a misfit, because output already written cannot be reordered.
void StreamedDocuments::deviceAdded(const Common::shared_ptr<PropertyComposite> &parent,
                                    const Common::shared_ptr<PropertyComposite> &node) {
    if (m_finished || m_misfit)
        return;
    if (m_open.empty() || m_open.back().node.get() != parent.get() || parent->ChildCount() == 0 ||
        (*(parent->ChildrenEnd() - 1)).get() != node.get()) {
        m_misfit = true;
        return;
    }
    Open &holder = m_open.back();
    if (!holder.opened)
        open(holder, true);
    // Children added after the holder was written, before this one.
    writeChildren(holder, parent->ChildCount() - 1);
    // Counts the new device as written although nothing of it is out yet: its own entry writes it,
    // and the holder must not write it a second time.
    holder.written = parent->ChildCount();
    // A device directly under the root without a marketing name is kept: it goes to the XML only,
    // and its whole subtree inherits this through holder.kept.
    const bool named = !attributeText(*node, PROPERTY_MARKETING_NAME).empty();
    const Open entry = {
        node, holder.depth + 1, holder.kept || (holder.root() && !named), false, false, false, 0,
        0};
    m_open.push_back(entry);
}

void StreamedDocuments::appendDevice(const PropertyComposite *parent,
                                     const Common::shared_ptr<PropertyComposite> &node) {
    if (m_finished || m_misfit)
        return;
    if (m_open.empty() || m_open.back().node.get() != parent) {
        m_misfit = true;
        return;
    }
    // A copy of the pointer rather than a reference into m_open, because deviceAdded pushes onto
    // that stack while it is in use.
    const Common::shared_ptr<PropertyComposite> holder = m_open.back().node;
    holder->AddChild(node);
    deviceAdded(holder, node);
}

void StreamedDocuments::deviceFinished(const PropertyComposite *node) {
    if (m_finished || m_misfit)
        return;
    // The root, alone at the bottom of the stack, cannot be finished here; only finish() closes
    // it.
    if (m_open.size() < 2 || m_open.back().node.get() != node) {
        m_misfit = true;
        return;
    }
    finishLast();
}

// Only stores the node. It is rendered in finish(), so a node placed after that has no effect on
// the documents.
void StreamedDocuments::placeTop(const Common::shared_ptr<PropertyComposite> &node) {
    m_top = node;
}

void StreamedDocuments::writeTop() {
    // The node joins the tree before the heads are rendered, so that the HTML top table and the
    // plain text head, which read m_root, find it there.
    m_root->InsertChild(deniedNodesHolderPosition(*m_root), m_top);
    const Common::shared_ptr<Property> node(m_top);
    Common::OutputStreamToBuffer xml;
    writeXMLElementOpening(xml, node, 1, m_top->ChildCount() == 0);
    writeXMLChildren(xml, node, 0, m_top->ChildCount(), 1);
    if (m_top->ChildCount() != 0)
        writeXMLElementClosing(xml, node, 1);
    if (m_xmlTopKept)
        m_xml.fillHole(m_xmlTop, xml.getBuffer());
    Common::OutputStreamToBuffer text;
    writePlainTextControllerHeading(text, *m_top);
    writePlainTextChildren(text, node, 0, m_top->ChildCount());
    writePlainTextControllerClosing(text);
    m_text.fillHole(m_textTop, text.getBuffer());
    Common::OutputStreamToBuffer html;
    writeHTMLNode(html, node, 0);
    fillHtmlHole(m_htmlTop, html.getBuffer());
}

// An entry that never received a device is opened here, which already writes its children; the
// following writeChildren then finds nothing left and returns.
void StreamedDocuments::finishLast() {
    Open &entry = m_open.back();
    if (!entry.opened)
        open(entry, false);
    writeChildren(entry, entry.node->ChildCount());
    close(entry);
    m_open.pop_back();
}

void StreamedDocuments::open(Open &entry, bool withDevice) {
    const Common::shared_ptr<Property> node(entry.node);
    entry.opened = true;
    // Only a node that ends without children gets an empty element, and close() then writes no
    // closing tag for it.
    entry.emptyElement = !withDevice && entry.node->ChildCount() == 0;
    writeXMLElementOpening(m_xml, node, entry.depth, entry.emptyElement);
    if (!entry.root() && !entry.kept) {
        if (entry.topLevel())
            writePlainTextControllerHeading(m_text, *entry.node);
        writeHTMLDeviceOpening(m_html, node);
        if (withDevice) {
            entry.attachedHole = true;
            // The attached devices are listed ahead of their own sections but are known only when
            // this node closes, so their place is held open until then.
            entry.hole = openHtmlHole();
        }
    }
    // With a device, the last child is that device and is left to its own entry.
    writeChildren(entry, entry.node->ChildCount() - (withDevice ? 1 : 0));
    if (entry.root()) {
        // Opened after the root's leading children and before its first device, so the node from
        // placeTop() lands between them in the XML.
        m_xmlTop = m_xml.openHole();
        m_xmlTopKept = true;
    }
}

// Writes the children from entry.written up to, but not including, last. Calling it again with the
// same end does nothing.
void StreamedDocuments::writeChildren(Open &entry, std::size_t last) {
    const std::size_t first = entry.written;
    if (first >= last)
        return;
    const Common::shared_ptr<Property> node(entry.node);
    writeXMLChildren(m_xml, node, first, last, entry.depth);
    // The root and kept nodes go to the XML alone and lose no children, so the indexes stay valid
    // as they are.
    if (entry.root() || entry.kept) {
        entry.written = last;
        return;
    }
    writePlainTextChildren(m_text, node, first, last);
    writeHTMLChildren(m_html, node, first, last, &m_marks);
    // What is written goes; what the heads and the walk still read stays.
    const std::size_t behind = entry.node->ChildCount() - last;
    // Removal shifts the indexes, so written is recounted from the end. With first 2, last 5 and
    // six children, one child is behind; if one of the three written ones stays, four remain and
    // written becomes 3.
    entry.node->RetainChildren(first,
                               entry.topLevel() ? &streamedIsDeviceOrErrors : &streamedIsDevice);
    entry.written = entry.node->ChildCount() - behind;
}

void StreamedDocuments::close(Open &entry) {
    const Common::shared_ptr<Property> node(entry.node);
    if (!entry.emptyElement)
        writeXMLElementClosing(m_xml, node, entry.depth);
    // Nothing was opened in the HTML or text for these nodes, so nothing is closed there.
    if (entry.root() || entry.kept)
        return;
    if (entry.attachedHole) {
        Common::OutputStreamToBuffer attached;
        writeHTMLAttachedDevices(attached, node);
        fillHtmlHole(entry.hole, attached.getBuffer());
    }
    writeHTMLDeviceClosing(m_html);
    if (entry.topLevel()) {
        writePlainTextControllerClosing(m_text);
        // Only the heads read a controller now: its name and errors.
        entry.node->RetainChildren(0, &streamedIsErrors);
    }
}

bool StreamedDocuments::finish() {
    if (m_finished)
        return good();
    // The order matters: open nodes are closed first, then the top node is placed, and the heads
    // come last because they summarise the finished tree. After a misfit the holes stay unfilled
    // and the streams are only ended.
    if (!m_misfit) {
        // Nodes still open (a walk that stopped) end as the tree renders
        // them, the root last.
        while (!m_open.empty())
            finishLast();
        if (!m_top.isNull())
            writeTop();

        Common::OutputStreamToBuffer head;
        if (m_root->ChildCount() == 0) {
            // No fragment: the page alone, as one text.
            head.writeText(viewerMemberText(m_pageBefore + m_pageAfter).c_str());
        } else {
            const std::string before = viewerMemberText(m_pageBefore);
            head.write(before.data(), before.size());
            writeHTMLTopTable(head, *m_root);
            const std::string after = viewerMemberText(m_pageAfter);
            m_html.write(after.data(), after.size());
        }
        fillHtmlHole(m_htmlHead, head.getBuffer());
        Common::OutputStreamToBuffer textHead;
        writePlainTextHead(textHead, *m_root);
        m_text.fillHole(m_textHead, textHead.getBuffer());
    }
    m_html.finish();
    m_text.finish();
    m_xml.finish();
    m_finished = true;
    return good();
}

// Returns the HTML without the surrounding page, with rows and notes as a rendering made now would
// have them. An empty string means failure or a root without children.
std::string StreamedDocuments::htmlFragment() {
    Common::OutputStreamToBuffer inflated;
    if (!m_html.inflateTo(inflated) || m_root->ChildCount() == 0)
        return std::string();
    const std::string &member = inflated.getBuffer();
    const std::size_t before = viewerMemberText(m_pageBefore).size();
    const std::size_t after = viewerMemberText(m_pageAfter).size();
    // Without this check the length passed to substr below would wrap around.
    if (member.size() < before + after)
        return std::string();
    // A place in the stream's bytes, as a place in the fragment: the holes
    // that stand in front of it come in between.
    std::size_t hole = 0;
    uint64_t holesBefore = 0;
    // Keeps its position between calls, so places must be passed in ascending order. With a head
    // of 150 bytes, 100 of them page text, and no other hole in front, stream place 40 becomes 40
    // + 150 - 100 = 90.
    const auto fragmentPlace = [this, &hole, &holesBefore, before](uint64_t streamPlace) {
        while (hole < m_htmlHoles.size() && m_htmlHoles[hole].place <= streamPlace)
            holesBefore += m_htmlHoles[hole++].length;
        return streamPlace + holesBefore - before;
    };
    std::vector<uint64_t> rows;
    rows.reserve(static_cast<std::size_t>(m_marks.m_rowCount));
    uint64_t place = 0;
    for (std::size_t at = 0; at < m_marks.m_rows.size();) {
        uint64_t step = 0;
        for (unsigned shift = 0;; shift += 7) {
            const unsigned char byte = static_cast<unsigned char>(m_marks.m_rows[at++]);
            step |= static_cast<uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0)
                break;
        }
        place += step;
        rows.push_back(place);
    }
    // Rows and notes in the order they stand, each with its place in the
    // fragment (the rows' and the notes' places never fall into a hole).
    struct Edit {
        uint64_t at;
        bool note;
    };
    std::vector<Edit> edits;
    edits.reserve(rows.size() + m_marks.m_notes.size());
    std::size_t note = 0;
    // Runs one step past the last row, with the largest possible place, so that notes behind all
    // rows are taken too.
    for (std::size_t row = 0; row <= rows.size(); ++row) {
        const uint64_t rowPlace = row < rows.size() ? rows[row] : UINT64_MAX;
        while (note < m_marks.m_notes.size() && m_marks.m_notes[note] < rowPlace)
            edits.push_back({fragmentPlace(m_marks.m_notes[note++]), true});
        if (row < rows.size())
            edits.push_back({fragmentPlace(rowPlace), false});
    }

    const std::string fragment = member.substr(before, member.size() - before - after);
    // A new rendering starts from the flag as it is now and leaves it as
    // the rows it writes turn it.
    const bool turned = htmlAlternateRow != m_rowsStartedWith;
    // Rows turn the flag one by one, so only an odd count leaves it changed: three rows flip it,
    // four do not.
    if ((m_marks.m_rowCount & 1) != 0)
        htmlAlternateRow = !htmlAlternateRow;
    const std::string memberNote = viewerMemberText(HTML_METADATA_NOTE);
    std::string text;
    // The two row openings differ by 20 characters, so a turned row grows by at most that much.
    text.reserve(fragment.size() + m_marks.m_notes.size() * 32 +
                 (turned ? static_cast<std::size_t>(m_marks.m_rowCount) * 20 : 0));
    std::size_t from = 0;
    for (const Edit &edit : edits) {
        const std::size_t at = static_cast<std::size_t>(edit.at);
        // Places that run backwards or past the end mean the marks do not fit the text, and no
        // fragment is returned.
        if (at < from || at > fragment.size())
            return std::string();
        text.append(fragment, from, at - from);
        from = at;
        if (edit.note) {
            if (fragment.compare(at, memberNote.size(), memberNote) != 0)
                return std::string();
            text += HTML_METADATA_NOTE;
            from += memberNote.size();
        } else if (turned) {
            const bool alternate =
                fragment.compare(at, sizeof STREAMED_ROW_OPENING - 1, STREAMED_ROW_OPENING) == 0;
            text += alternate ? STREAMED_ROW_PLAIN : STREAMED_ROW_OPENING;
            from += alternate ? sizeof STREAMED_ROW_OPENING - 1 : sizeof STREAMED_ROW_PLAIN - 1;
        }
    }
    text.append(fragment, from, std::string::npos);
    return text;
}

// Gives nothing before finish() or after a misfit. Text and XML come back whole, while HTML comes
// back as the fragment only.
std::string StreamedDocuments::text(int format) {
    if (!m_finished || !good())
        return std::string();
    Common::OutputStreamToBuffer inflated;
    switch (propertyWriterFor(format, false)) {
    case PROPERTY_WRITER_HTML_DOCUMENT:
        return htmlFragment();
    case PROPERTY_WRITER_TEXT_DOCUMENT:
        if (!m_text.inflateTo(inflated))
            return std::string();
        break;
    case PROPERTY_WRITER_XML:
        if (!m_xml.inflateTo(inflated))
            return std::string();
        break;
    default:
        return std::string();
    }
    return std::move(inflated.getBuffer());
}

} // namespace OSTRAPLN_PRIVATE
