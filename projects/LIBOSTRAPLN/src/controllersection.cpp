#include "reportgenerator.h"

#include "devicereportnode.h"
#include "drivesort.h"
#include "plnglobals.h"
#include "reportpresentation.h"
#include "workloadsection.h"

#include "devicefinder.h"
#include "interfacediagnosticmod.h"
#include "interfacekoralmod.h"
#include "interfacestoragemod.h"
#include "schemaphysicaldrive.h"

#include <memory>
#include <string>
#include <utility>

namespace OSTRAPLN_PRIVATE {

namespace {

namespace SectionTypes = Interface::StorageMod;
namespace SectionDrive = Interface::StorageMod::PhysicalDrive;

std::string sectionTypeOf(Core::Device &device) {
    return device.getAttributeAsString(Interface::KORALMod::Device::ATTR_NAME_TYPE);
}

bool sectionIsSolidState(Core::Device &drive) {
    const std::string interface = drive.getAttributeAsString(SectionDrive::ATTR_NAME_INTERFACE);
    return interface == SectionDrive::ATTR_VALUE_INTERFACE_SAS_SSD ||
           interface == SectionDrive::ATTR_VALUE_INTERFACE_SATA_SSD ||
           interface == SectionDrive::ATTR_VALUE_INTERFACE_NVME_SSD ||
           interface == std::string(SectionDrive::ATTR_VALUE_INTERFACE_NVME_SSD) + "_4K";
}

// Whether a solid-state drive of the non-array kind sits in the adapter's
// subtree.
bool sectionAdapterHoldsSolidState(const Common::shared_ptr<Core::Device> &adapter) {
    Core::DeviceFinder finder(adapter);
    finder.addCriterion(
        Interface::KORALMod::Device::ATTR_NAME_TYPE,
        Core::AttributeValue(std::string(SectionTypes::NonZentaArrayPhysicalDrive::
                                             ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE)));
    Core::DeviceList found;
    finder.find(found, Core::DeviceFinder::DIRECTION_DOWN);
    for (Core::DeviceList::iterator it = found.begin(); it != found.end(); ++it)
        if (sectionIsSolidState(**it))
            return true;
    return false;
}

// What a job carries to another thread: the pointer swapped into a holder
// that moves (and, copied, counts atomically). A shared pointer of our own
// is copied by a capture, and its plain count would then be touched on both
// threads.
template <typename T>
std::shared_ptr<Common::shared_ptr<T>> sectionHolderOf(Common::shared_ptr<T> &pointer) {
    std::shared_ptr<Common::shared_ptr<T>> holder = std::make_shared<Common::shared_ptr<T>>();
    holder->swap(pointer);
    return holder;
}

// On the documents' writer: the deferred tree's children converted into
// the device's node, then what the walk added after them. The tree goes back
// to the walk's thread, which made it, to be freed there.
void sectionConvertDeferred(CReportGenerator &generator,
                            Common::Synchronization::SerialWorker &writer,
                            DeferredConversion &deferred,
                            const Common::shared_ptr<PropertyComposite> &node) {
    generator.convertApart(deferred.tree, node, deferred.facts);
    if (!deferred.workload.isNull())
        node->AddChild(deferred.workload);
    writer.handBack([tree = sectionHolderOf(deferred.tree)]() {});
}

bool sectionIsRootDevice(const Common::shared_ptr<Core::Device> &device) {
    return !device.isNull() && device.get() == PLNGlobals.m_root.get();
}

} // namespace

void CReportGenerator::ReportControllerSection(Common::shared_ptr<Core::Device> device,
                                               Common::shared_ptr<PropertyComposite> parent,
                                               bool consoleReport, bool ssdReport) {
    reportSection(device, parent.get(), consoleReport, ssdReport);
}

void CReportGenerator::reportSection(const Common::shared_ptr<Core::Device> &device,
                                     PropertyComposite *parent, bool consoleReport,
                                     bool ssdReport) {
    if (device.isNull())
        return;
    // Not owned: the tree holds the nodes, and while the documents are
    // written beside the walk, the writer's thread holds them.
    PropertyComposite *node = parent;
    bool continueWalk = true;
    bool topLevel = false;
    // The node appended for this device, whose documents are written device
    // by device: they are told when its walk is done.
    bool streamed = false;

    if (sectionIsRootDevice(device)) {
        if (consoleReport)
            return;
    } else {
        const std::string type = sectionTypeOf(*device);
        const bool reportable = m_reportTypes.find(type) != m_reportTypes.end();
        bool ssdDiagnosed = m_ssdReportTypes.find(type) != m_ssdReportTypes.end();
        bool ssdListed = m_ssdSectionTypes.find(type) != m_ssdSectionTypes.end();
        bool ssdDrive = false;
        if (ssdReport && ssdDiagnosed) {
            if (type == SectionTypes::PhysicalDrive::ATTR_VALUE_TYPE_PHYSICAL_DRIVE ||
                type == SectionTypes::NonZentaArrayPhysicalDrive::
                            ATTR_VALUE_TYPE_NON_ZENTAARRAY_PHYSICAL_DRIVE) {
                ssdDiagnosed = ssdDrive = sectionIsSolidState(*device);
                ssdListed = false;
            } else if (type == SectionTypes::HostBusAdapter::ATTR_VALUE_TYPE_HBA) {
                ssdDiagnosed = ssdListed = sectionAdapterHoldsSolidState(device);
            }
        }

        if (m_reporter != nullptr) {
            topLevel = sectionIsRootDevice(device->GetParent());
            if (topLevel) {
                m_controllerText = getDeviceDisplayName(device);
                m_controllerDeviceIndex = 0;
                m_controllerDeviceCount = countDevices(device, std::string());
            }
            continueWalk = m_reporter->ReportState(m_controllersSeen, m_controllerDeviceIndex,
                                                   m_controllerDeviceCount, m_controllerText,
                                                   m_devicesReported, m_devicesTotal, m_deviceText);
            if (reportable)
                ++m_devicesReported;
        }

        if (continueWalk && m_beforeSection && sectionIsRootDevice(device->GetParent()))
            m_beforeSection(device);

        const char *const diagnostic =
            Interface::DiagnosticMod::ArrayController::OPERATION_READ_DEVICE_DIAGNOSTIC_INFO;
        const bool failedController =
            type == SectionTypes::FailedArrayController::ATTR_VALUE_TYPE_FAILED_ARRAY_CONTROLLER;
        if (continueWalk && reportable && (failedController || device->HasOperation(diagnostic))) {
            m_currentDevice = device;
            m_deviceText = getDeviceDisplayName(device);
            if (m_reporter != nullptr)
                continueWalk = m_reporter->ReportState(
                    m_controllersSeen, m_controllerDeviceIndex, m_controllerDeviceCount,
                    m_controllerText, m_devicesReported, m_devicesTotal, m_deviceText);
            ++m_controllerDeviceIndex;

            Common::shared_ptr<PropertyComposite> built;
            // While the documents are written beside the walk, the writer
            // converts a device's diagnostic tree when it can do so apart
            // from the device tree, and the walk goes on with the commands.
            std::shared_ptr<DeferredConversion> deferred;
            if (m_streamWriter)
                deferred = std::make_shared<DeferredConversion>();
            if (!device->HasOperation(diagnostic)) {
                built = buildFailedControllerNode(*this, device);
            } else if (!ssdReport || ssdDiagnosed) {
                built = buildFullDeviceNode(*this, device, continueWalk, ssdDrive, deferred.get());
                if (continueWalk) {
                    Common::shared_ptr<PropertyComposite> workload = readWorkloadSection(device);
                    // A drive without diagnostic data still gets a node of its
                    // own for its workload, never its parent's.
                    if (!workload.isNull() && built.isNull())
                        built = buildSectionHolderNode(device, ssdDrive);
                    if (!workload.isNull() && deferred && !deferred->tree.isNull())
                        deferred->workload.swap(workload);
                    else if (!workload.isNull())
                        built->AddChild(workload);
                }
            } else if (ssdListed) {
                built = buildOutlineNode(device);
            }
            if (deferred && deferred->tree.isNull())
                deferred.reset();
            if (!built.isNull()) {
                node = built.get();
                if (continueWalk && m_streamWriter) {
                    // The writer appends it: from here on the node is its
                    // thread's, and the walk names it by address only. It
                    // is swapped into a holder the job carries, so that its
                    // count is not touched here again; so is what the
                    // writer converts into it.
                    std::shared_ptr<Common::shared_ptr<PropertyComposite>> added =
                        sectionHolderOf(built);
                    StreamedDocuments *documents = m_streamed.get();
                    Common::Synchronization::SerialWorker *writer = m_streamWriter.get();
                    writer->post([this, documents, writer, parent, added = std::move(added),
                                  deferred = std::move(deferred)]() {
                        if (deferred)
                            sectionConvertDeferred(*this, *writer, *deferred, *added);
                        documents->appendDevice(parent, *added);
                    });
                    streamed = true;
                } else if (continueWalk) {
                    parent->AddChild(built);
                }
            }
        }
    }

    if (continueWalk && !consoleReport) {
        const std::string type = sectionTypeOf(*device);
        Common::list<Common::shared_ptr<Core::Device>> arrays;
        Common::list<Common::shared_ptr<Core::Device>> others;
        const bool ordered =
            type == SectionTypes::ArrayController::ATTR_VALUE_TYPE_ARRAY_CONTROLLER ||
            type == SectionTypes::HostBusAdapter::ATTR_VALUE_TYPE_HBA;
        for (Core::DeviceList::iterator child = device->ChildrenBegin();
             child != device->ChildrenEnd(); ++child) {
            if (ordered && sectionTypeOf(**child) == SectionTypes::Array::ATTR_VALUE_TYPE_ARRAY)
                arrays.push_back(*child);
            else
                others.push_back(*child);
        }
        if (ordered)
            sortPhysicalDrives(others);
        for (Common::list<Common::shared_ptr<Core::Device>> *visit : {&arrays, &others})
            for (Common::list<Common::shared_ptr<Core::Device>>::iterator child = visit->begin();
                 child != visit->end(); ++child)
                reportSection(*child, node, false, ssdReport);
    }
    if (streamed) {
        StreamedDocuments *documents = m_streamed.get();
        const PropertyComposite *finished = node;
        m_streamWriter->post([documents, finished]() { documents->deviceFinished(finished); });
    }

    if (topLevel)
        m_reporter->ReportState(m_controllersSeen, m_controllerDeviceIndex, m_controllerDeviceCount,
                                m_controllerText, m_devicesReported, m_devicesTotal, m_deviceText);
}

} // namespace OSTRAPLN_PRIVATE
