/*
 * Runs seven structure decoders against the two array controllers of the simulated demo server and
 * compares the shape of what they append to one composite node. The helpers turn that tree into
 * plain strings: one line per structure with its first child kind and child count, and the index
 * values below a named member. The machine is laid out first, then discovery, decoding and checks
 * run inside one fresh process body. The order of the decoder calls becomes the order of the
 * structures, which the later checks by position depend on.
 */
#include "demo/demoserver.h"
#include "demo/demotreesupport.h"
#include "simtest/simmachinetest.h"

#include "testutil/freshprocess.h"

#include "interfacediagnosticmod.h"
#include "interfacestoragemod.h"
#include "readdevicediagnosticinfo.h"
#include "schemaarraycontroller.h"
#include "schemalogicaldrive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ControllerStructuresDemoTest : public Sim::SimMachineTest {};

namespace DemoTree = Interface::DiagnosticMod::AttributeComposite;

// Looks the key up in the attribute map held by the node. A node that holds no map and a map
// without the key both give an empty string, so a caller cannot tell the two apart.
std::string demoStructureText(const Core::AttributeCompositePtr &node, const char *key) {
    const Core::AttributeMap *map = node->second.get<Core::AttributeMap>();
    if (map == nullptr)
        return std::string();
    Core::AttributeMap::const_iterator it = map->find(key);
    return it == map->end() ? std::string() : it->second.text();
}

// Each structure under the node as "NAME: first child kind, children".
std::vector<std::string> demoStructuresOf(const Core::AttributeCompositePtr &node) {
    std::vector<std::string> out;
    for (Core::AttributeCompositeList::iterator it = node->childrenBegin();
         it != node->childrenEnd(); ++it) {
        // All children are counted, while first keeps the kind of the earliest one. An error
        // record in front of the members would therefore show up in the line instead of the member
        // kind.
        size_t children = 0;
        std::string first;
        for (Core::AttributeCompositeList::iterator child = (*it)->childrenBegin();
             child != (*it)->childrenEnd(); ++child, ++children)
            if (first.empty())
                first = (*child)->first;
        out.push_back(demoStructureText(*it, DemoTree::ATTR_NAME_NAME) + ": " + first + ", " +
                      std::to_string(children));
    }
    return out;
}

// The index nodes under the member of a structure node, as their values.
std::vector<std::string> demoIndexesOf(const Core::AttributeCompositePtr &structure,
                                       const std::string &member) {
    std::vector<std::string> out;
    for (Core::AttributeCompositeList::iterator it = structure->childrenBegin();
         it != structure->childrenEnd(); ++it) {
        // Index values are gathered only below members with the wanted name, in tree order. If no
        // member matches, the result is empty, just as for a member without index nodes.
        if (demoStructureText(*it, DemoTree::ATTR_NAME_NAME) != member)
            continue;
        for (Core::AttributeCompositeList::iterator child = (*it)->childrenBegin();
             child != (*it)->childrenEnd(); ++child)
            if ((*child)->first == DemoTree::ATTR_NAME_INDEX)
                out.push_back(demoStructureText(*child, DemoTree::ATTR_NAME_VALUE));
    }
    return out;
}

} // namespace

// The demo server's array controllers answer the commands of the decoders
// of their own structures: each decoder dumps its structure (none leaves an
// error record), and the surface status and erase state tie their logical
// drives to it.
TEST_F(ControllerStructuresDemoTest, EveryControllerStructureDecoderReadsTheDemoControllers) {
    Demo::layOutDemoServer(*this);
    allowUnansweredRequests("the demo server answers what the tool reads, not every probe");
    allowUnconsumedSteps("the demo server answers what the tool reads, not every probe");
    TestUtil::inFreshProcess([] {
        namespace LD = Interface::StorageMod::LogicalDrive;
        Core::DevicePtr root = Demo::discoverWholeTree();
        const std::vector<Core::DevicePtr> controllers = Demo::arrayControllersOf(root);
        for (const Core::DevicePtr &device : controllers) {
            Schema::ArrayController *controller =
                dynamic_cast<Schema::ArrayController *>(device.get());
            SCOPED_TRACE(controller->UniqueId());
            Operations::ReadDeviceDiagnosticInfo operation;
            Core::AttributeCompositePtr node(new Core::AttributeComposite());
            const Common::StringList logical =
                Operations::ReadDeviceDiagnosticInfo::listDriveNumbers(
                    device, LD::ATTR_VALUE_TYPE_LOGICAL_DRIVE, LD::ATTR_NAME_DRIVE_NUMBER);
            // The decoder of the sense expansion ability gets this list, so logical drive 0 has to
            // be in it before the decoders run.
            ASSERT_TRUE(logical.contains("0"));
            // Each call appends to the same node. Moving a call changes the expected list below
            // and the positions 3, 4 and 5 used after it.
            operation.decodeMaintenanceOperation(*controller, node);
            operation.decodeMnpStatus(*controller, node);
            operation.decodeSubsystemParameters(*controller, node);
            operation.decodeSurfaceStatus(*controller, node);
            operation.decodeSenseExpansionAbility(*controller, node, logical);
            operation.decodeEraseState(*controller, node);
            operation.decodeSensorInfo(controller, node);
            const std::string member = DemoTree::ATTR_NAME_MEMBER;
            // The surface status of the controller in slot 0 is of the newer
            // layout: its ten extended arrays follow the catalogue members.
            const bool newerSurface = controller->getAttributeAsString("ATTR_NAME_SLOT") == "0";
            // The comparison covers names, order and child counts at once. For the surface status,
            // 33 catalogue members plus the ten extended arrays make the 43 expected in slot 0.
            EXPECT_EQ(
                std::vector<std::string>(
                    {"MAINTENANCE_OPERATION: " + member + ", 7", "MNP_STATUS: " + member + ", 4",
                     "SUBSYSTEM_PARAMETERS: " + member + ", 39",
                     "SURFACE_STATUS: " + member + (newerSurface ? ", 43" : ", 33"),
                     "SENSE_EXPANSION_ABILITY: " + member + ", 7",
                     "ERASE_STATE: " + member + ", 10", "SENSOR_INFO: " + member + ", 4"}),
                demoStructuresOf(node));
            // The child list is copied to a vector so that single structures can be reached by
            // position.
            std::vector<Core::AttributeCompositePtr> structures;
            for (Core::AttributeCompositeList::iterator s = node->childrenBegin();
                 s != node->childrenEnd(); ++s)
                structures.push_back(*s);
            // Guards the indexing below: with fewer structures the body ends here instead of
            // reading past the vector.
            ASSERT_EQ(7u, structures.size());
            // The controller in slot 0 has logical drives 0 and 1.
            const std::vector<std::string> volumes =
                controller->getAttributeAsString("ATTR_NAME_SLOT") == "0"
                    ? std::vector<std::string>({"0", "1"})
                    : std::vector<std::string>({"0"});
            // Position 3 is the surface status, the fourth decoder called. In slot 0 its member
            // must hold the index nodes 0 and 1, in the other slot only 0.
            EXPECT_EQ(volumes, demoIndexesOf(structures[3], "pdwSurfaceAnalysisPassTime"));
            EXPECT_EQ(volumes, demoIndexesOf(structures[4], "pbTransformationCapabilityStatus"));
            EXPECT_TRUE(demoIndexesOf(structures[5], "wLogicalDriveEraseState").empty())
                << "no erase under way";
        }
        // Without this count, a discovery that found no controllers would skip the loop and pass.
        EXPECT_EQ(2u, controllers.size());
    });
}
