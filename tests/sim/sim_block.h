#ifndef VARDEX_SIM_SIM_BLOCK_H
#define VARDEX_SIM_SIM_BLOCK_H

// Decoders of the block-device geometry (HDIO_GETGEO) and logical sector
// size (BLKSSZGET) requests for the simulated kernel.
//
//   Sim::SimDevice &disk = kernel.addDevice("/dev/sda");
//   Sim::answerBlockDevice(disk, Sim::geometry(255, 63, 1024, 0), 512);
//
// registers both as standing answers; answerGeometry and answerSectorSize
// give single steps for dev.expect (pass an errno to fail the request).

#include "simkernel.h"

#include <linux/hdreg.h>

namespace Sim {

hd_geometry geometry(unsigned char heads, unsigned char sectors, unsigned short cylinders,
                     unsigned long start);

// HDIO_GETGEO: writes the geometry; with error non-zero fails with it instead.
SimHandler answerGeometry(const hd_geometry &value, int error = 0);
// BLKSSZGET: writes the sector size as an int; with error non-zero fails instead.
SimHandler answerSectorSize(int bytes, int error = 0);

// Both as standing answers of one device.
void answerBlockDevice(SimDevice &device, const hd_geometry &value, int sectorSize);

} // namespace Sim

#endif
