// The controller's sense feature pages, read once and handed to every page
// decoder in a fixed order.
#include "readdevicediagnosticinfo.h"

#include "controllerinfocmds.h"
#include "copyptr.h"

namespace {

// The one signature shared by the page decoders. These are pointers to non-static members, so a
// call needs an object, and the members must be accessible from this file-level table for it to
// compile.
typedef void (Operations::ReadDeviceDiagnosticInfo::*SenseFeaturePageDecoder)(
    const unsigned char *, size_t, Core::AttributeCompositePtr);

// The decoders in the order their nodes stand under the controller's node,
// whatever order the reply holds the pages in.
const SenseFeaturePageDecoder SENSE_FEATURE_PAGE_DECODERS[] = {
    &Operations::ReadDeviceDiagnosticInfo::decodeFeaturePage11Cache,
    &Operations::ReadDeviceDiagnosticInfo::decodeFeaturePage12LUCache,
    &Operations::ReadDeviceDiagnosticInfo::decodeFeaturePage21RAID,
    &Operations::ReadDeviceDiagnosticInfo::decodeFeaturePage31Backup,
    &Operations::ReadDeviceDiagnosticInfo::decodeFeaturePage41Background,
    &Operations::ReadDeviceDiagnosticInfo::decodeFeaturePage42Erase,
    &Operations::ReadDeviceDiagnosticInfo::decodeFeaturePage51Connectivity,
    &Operations::ReadDeviceDiagnosticInfo::decodeFeaturePage61Drive,
    &Operations::ReadDeviceDiagnosticInfo::decodeFeaturePage71Encryption,
    &Operations::ReadDeviceDiagnosticInfo::decodeFeaturePage8IO,
    &Operations::ReadDeviceDiagnosticInfo::decodeFeaturePage91PowerManagement,
    &Operations::ReadDeviceDiagnosticInfo::decodeFeaturePageA1SoftwareRAID,
    &Operations::ReadDeviceDiagnosticInfo::decodeFeaturePageB1SmrVirtualization,
    &Operations::ReadDeviceDiagnosticInfo::decodeFeaturePageC1Misc,
    &Operations::ReadDeviceDiagnosticInfo::decodeFeaturePageD1NVMe,
    &Operations::ReadDeviceDiagnosticInfo::decodeFeaturePageE2PerformDeviceMgmt,
    &Operations::ReadDeviceDiagnosticInfo::decodeFeaturePageE3OOBCommand,
    &Operations::ReadDeviceDiagnosticInfo::decodeFeaturePageE4IdController,
    &Operations::ReadDeviceDiagnosticInfo::decodeFeaturePageE5ControllerParameters,
    &Operations::ReadDeviceDiagnosticInfo::decodeFeaturePageE6OFA,
    &Operations::ReadDeviceDiagnosticInfo::decodeFeaturePageE7BPDiscoveryProtocol,
    &Operations::ReadDeviceDiagnosticInfo::decodeFeaturePageE8ManufacturingData,
};

} // namespace

namespace Operations {

// Fetches the pages with a single command and passes them on. If the command fails, nothing is
// added under the parent and no error node is written here, so the rest of the controller's
// information stands without these pages.
void ReadDeviceDiagnosticInfo::readSenseFeaturePages(Schema::ArrayController & /*controller*/,
                                                     BMICDevice &transport,
                                                     Core::AttributeCompositePtr parent) {
    GetSenseFeaturePages command;
    if (!command.execute(transport))
        return;
    // The decoders share one copy of the reply, read only.
    const Common::copy_ptr<unsigned char> pages(command.buffer(), command.bufferSize(),
                                                Common::CopyByteBlock());
    // The copy belongs to this call and ends with it, so a decoder must take what it needs into
    // its nodes and not keep the pointer.
    decodeSenseFeaturePages(pages.get(), size_t(pages.size()), parent);
}

// Needs no device, only the bytes of a reply, so it can be run on any buffer that holds the pages.
void ReadDeviceDiagnosticInfo::decodeSenseFeaturePages(const unsigned char *reply, size_t size,
                                                       Core::AttributeCompositePtr parent) {
    // Each decoder is given the whole reply and its full size, not a slice, and so has to find its
    // own page and cope when it is absent. A new page needs its decoder added to the table at the
    // place where its node should appear; this loop stays as it is.
    for (SenseFeaturePageDecoder decoder : SENSE_FEATURE_PAGE_DECODERS)
        (this->*decoder)(reply, size, parent);
}

} // namespace Operations
