#ifndef VARDEX_DIAGNOSTICMOD_ENCLOSUREVERSIONMODELS_H
#define VARDEX_DIAGNOSTICMOD_ENCLOSUREVERSIONMODELS_H

#include <string>
#include <vector>

namespace Operations {

// The enclosure models whose subcomponent versions the diagnostic read of a
// storage enclosure dumps, by the normalised and trimmed product id of the
// enclosure's processor (exact, case-sensitive): those read with READ BUFFER
// (decodeSubcomponentVersions2) and the one read from the enclosure's
// diagnostic pages (decodeSubcomponentVersions).
struct EnclosureVersionModels {
    std::vector<std::string> readBufferModels;
    std::string diagnosticPageModel;
};

// The rows of the product-id normaliser's model table (productidnormalizer.h)
// whose versions are read, trimmed as the ids they are compared with: the
// families A, B and D from the version buffer, family C from the pages.
EnclosureVersionModels builtInEnclosureVersionModels();

// The process-wide table, the built-in models at start.
EnclosureVersionModels &enclosureVersionModels();

enum EnclosureVersionReader {
    ENCLOSURE_VERSIONS_NONE,
    ENCLOSURE_VERSIONS_READ_BUFFER,
    ENCLOSURE_VERSIONS_DIAGNOSTIC_PAGES,
};

// The reader the table gives the product id; an empty id reads none.
EnclosureVersionReader enclosureVersionReaderFor(const std::string &productId);

} // namespace Operations

#endif
