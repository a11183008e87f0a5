#ifndef VARDEX_COMMANDMOD_FIRMWARECMDS_H
#define VARDEX_COMMANDMOD_FIRMWARECMDS_H

#include "scsicmds.h"
#include "synchronization.h"

#include <cstdint>

// Firmware download commands: WRITE BUFFER with its downloaders for
// enclosure processors (FlashSESFirmware) and SAS and tape drives
// (FlashPhysicalDriveFirmware), and ATA DOWNLOAD MICROCODE in an ATA
// PASS-THROUGH(16) block with its downloader for SATA drives behind a SCSI
// path (FlashATAPhysicalDriveFirmware).
//
// These commands change the device's firmware. They are command objects
// only; nothing on a report or listing path uses them.
//
// Unlike the other SCSI commands they keep their CDB in the object: the
// constructor builds it and points the request at it, and each piece of a
// download rewrites the offset and length fields. A download of several
// pieces is one execute; the request then holds the status of the last
// piece sent. Before anything is sent the whole download is checked: an
// unsupported mode, a chunk size of 0, a missing image, or a piece whose
// offset or length the CDB cannot carry fails without sending anything. The
// image belongs to the caller and must outlive the execution.

// WRITE BUFFER: byte 1 the mode (its low 8 bits), byte 2 the buffer id,
// bytes 3-5 the buffer offset, bytes 6-8 the parameter list length.
class SCSIWriteBuffer : public ScsiCommand {
public:
    enum : uint32_t { MAX_FIELD = 0xFFFFFF };

    SCSIWriteBuffer(int mode, uint8_t *image, uint32_t length, uint8_t bufferId);
    SCSIWriteBuffer(const SCSIWriteBuffer &) = delete;
    SCSIWriteBuffer &operator=(const SCSIWriteBuffer &) = delete;

    // Sets up the next piece: data, length and offset; direction 2 when
    // there is data or a length, else 5. False (nothing changed) when the
    // offset or the length does not fit its 24-bit field.
    bool setTransfer(uint8_t *data, uint32_t length, uint32_t offset);
    // The block of that piece, without changing the command.
    bool pieceBlock(uint8_t *data, uint32_t length, uint32_t offset, CommandBlock &block) const;
    // The block as currently set up.
    bool commandBlock(CommandBlock &block) const override;

protected:
    // Sends the block as set up; true when delivered with SCSI status 0.
    bool send(SCSIDevice &device) override;
    void setBufferId(uint8_t bufferId);

private:
    uint8_t m_cdb[10];
};

// WRITE BUFFER download to a SAS or tape drive. Modes 4, 5 and 15 send the
// whole image in one command; 1, 6, 7 and 14 send it in pieces of the chunk
// size (the last one shorter), stopping at the first failure. Other modes fail.
class FlashPhysicalDriveFirmware : public SCSIWriteBuffer {
public:
    FlashPhysicalDriveFirmware(int mode, uint8_t *image, uint32_t length, uint32_t chunkSize,
                               uint8_t bufferId);
    // The first piece; false when the download would fail without sending.
    bool commandBlock(CommandBlock &block) const override;

protected:
    bool send(SCSIDevice &device) override;

private:
    int m_mode;
    uint8_t *m_image;
    uint32_t m_length;
    uint32_t m_chunkSize;
};

// WRITE BUFFER download to an enclosure processor, each piece retried on
// UNIT ATTENTION (10 times) and TASK SET FULL (12000 times, 50 ms apart).
// Modes 5 and 15 send the whole image in one command (15 without an image
// activates); 1, 7 and 14 send pieces of the chunk size, each under
// flashMutex, 50 ms apart; 263 and 270 (WRITE BUFFER modes 7 and 14) send an
// S-record text image in pieces of whole records of about 11264 characters.
// Other modes fail. The download ends at the first piece that still fails
// after its retries and then fails. An S-record image with a malformed
// record, or a record that runs past the end of the image, is not sent at
// all; line ends, blanks and NUL bytes after the last record are ignored.
class FlashSESFirmware : public SCSIWriteBuffer {
public:
    enum : uint32_t { SRECORD_PIECE_SIZE = 0x2C00 };
    enum {
        MAX_UNIT_ATTENTION_RETRIES = 10,
        MAX_QUEUE_FULL_RETRIES = 12000,
        QUEUE_FULL_PAUSE_MS = 50,
        CHUNK_PAUSE_MS = 50
    };

    FlashSESFirmware(int mode, uint8_t *image, uint32_t length, uint32_t chunkSize,
                     uint8_t bufferId);
    // The first piece; false when the download would fail without sending.
    bool commandBlock(CommandBlock &block) const override;

    // One WRITE BUFFER as currently set up, with the retry rule; true on success.
    bool sendWithRetry(SCSIDevice &device);
    // The information field (fixed-format sense bytes 3-6) of the last
    // failed sendWithRetry; 0 before any failure.
    uint32_t getSenseInformation() const { return m_senseInformation; }

    // Serialises the chunk transfers of every enclosure download in the process.
    static Common::Synchronization::ProcessMutex flashMutex;

protected:
    bool send(SCSIDevice &device) override;

private:
    bool sendWithRetry(SCSIDevice &device, uint8_t *sense, uint32_t senseCapacity);

    int m_mode;
    uint8_t *m_image;
    uint32_t m_length;
    uint32_t m_chunkSize;
    uint32_t m_senseInformation;
};

// ATA DOWNLOAD MICROCODE in an ATA PASS-THROUGH(16) block (PIO data-out,
// length in 512-byte blocks from the count field).
class SCSIATADownloadMicrocode : public ScsiCommand {
public:
    enum : uint32_t { BLOCK_SIZE = 512, MAX_BLOCKS = 0xFFFF };

    SCSIATADownloadMicrocode(uint8_t subcommand, uint8_t *image, uint32_t length);
    SCSIATADownloadMicrocode(const SCSIATADownloadMicrocode &) = delete;
    SCSIATADownloadMicrocode &operator=(const SCSIATADownloadMicrocode &) = delete;

    // Sets up the next piece: count = length / 512, offset = offset / 512.
    // False (nothing changed) unless both are whole blocks that fit 16 bits.
    bool setTransfer(uint8_t *data, uint32_t length, uint32_t offset);
    bool pieceBlock(uint8_t *data, uint32_t length, uint32_t offset, CommandBlock &block) const;
    bool commandBlock(CommandBlock &block) const override;

protected:
    bool send(SCSIDevice &device) override;

private:
    uint8_t m_cdb[16];
};

// DOWNLOAD MICROCODE of a SATA drive; the mode is the subcommand. Modes 7
// and 15 send the whole image in one command; 3 and 14 in pieces of the
// chunk size, stopping at the first failure. Other modes fail.
class FlashATAPhysicalDriveFirmware : public SCSIATADownloadMicrocode {
public:
    FlashATAPhysicalDriveFirmware(int mode, uint8_t *image, uint32_t length, uint32_t chunkSize);
    // Mode 3 (download with offsets).
    FlashATAPhysicalDriveFirmware(uint8_t *image, uint32_t length, uint32_t chunkSize);
    bool commandBlock(CommandBlock &block) const override;

protected:
    bool send(SCSIDevice &device) override;

private:
    int m_mode;
    uint8_t *m_image;
    uint32_t m_length;
    uint32_t m_chunkSize;
};

#endif
