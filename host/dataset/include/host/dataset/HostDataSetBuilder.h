// A DICOM file as a host data set: the objects of include/vuveza/HostDataSet.h, built with
// DCMTK, which the reference host hands to the component's Initialize.
//
//   std::string error;
//   auto dataSet = vuveza::host::LoadHostDataSet(path, &error);
//   if (!dataSet) { report(error); }
//   info->Initialize(left, top, width, height, ini, dataSet->InitializeArgument());
//
// The top-level elements of the data set (not the file meta information) become elements in
// tag order, together with the values of the frame's functional groups (FrameElements.h). Character
// VRs become TanCharArray with the stored bytes (padding included); US/SS/UL/SL/FL/FD/AT become
// TanCVSingle with TanLEV or, for a big-endian file, TanBEV over the file's byte order; OB/UN
// become TanCVArray<uint8_t>, OW TanCVArray<uint16_t>, OL/OF TanCVArray<uint32_t> (little-endian,
// as those classes are); sequences and encapsulated pixel data are present without a value. A value
// of 64 KiB or more stays in the file: its iMEMORY_POOL maps the range asked for, piece by piece,
// and nothing else.
//
// Beside the file's elements the data set holds what a viewer knows about the image it shows
// (HostElements.h): the frame shown in a private block of the host's own, the lossy mark the
// transfer syntax implies, and corrections of vendor slips.
//
// An element stored as UN whose tag the DICOM dictionary knows is read with its dictionary VR,
// so dates, names and numbers written by converters as UN reach the component as what they
// are. A file that fails the strict read is read again as DCMTK's `dcmdump +Ep` reads it
// (recovering from parse errors); if that yields elements, the data set is what could be read
// and ReadErrors() says why the strict read failed. No value takes more memory than the bytes
// its file (or its inflated data set) holds: a value claiming more is cut to what is there,
// and ReadErrors() names it (BoundedRead.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vuveza/HostDataSet.h"

class DcmDataset;
class DcmElement;

namespace vuveza::host {

class HostDataSet {
public:
    virtual ~HostDataSet() = default;

    virtual ORN_dicom::TanDicomDataSet& DataSet() = 0;
    // What Initialize takes as its data set argument.
    void* InitializeArgument() { return &DataSet(); }
    // The DCMTK data set the objects were built from (for rendering the image); owned here.
    virtual DcmDataset& DicomDataset() = 0;
    virtual bool IsBigEndian() const = 0;

    // How the large values' pools have been used, summed over all of them.
    struct PoolUse {
        std::uint64_t mapCalls = 0;
        std::uint32_t largestView = 0;
        std::uint32_t liveViews = 0;
    };
    virtual PoolUse PoolStatistics() const = 0;

    // Which frame's values the data set holds, and where they come from.
    struct FrameSource {
        long frame = 1;
        bool fromGroups = false; // the functional groups gave some of the elements
        std::string fallback;    // why functional groups in the file were not used
    };
    virtual const FrameSource& Frame() const = 0;
    // The DCMTK element the component sees for tag (group << 16 | element), or null.
    virtual DcmElement* Find(std::uint32_t tag) const = 0;
    // Empty when the file was read strictly; else why the strict read failed.
    virtual const std::string& ReadErrors() const = 0;
    // The bytes the file ends short of the value it ends in (a file cut short: they read as
    // zeros, and ReadErrors() names them); 0 when it holds every value whole.
    virtual std::uint64_t MissingBytes() const = 0;
    // The file's transfer syntax UID as its meta information names it (DCMTK reads syntaxes it
    // does not know, such as HTJ2K, as explicit little endian); empty without meta information.
    virtual const std::string& TransferSyntaxUid() const = 0;
    // Where the file names no transfer syntax, the one its data set was read in, told from its
    // first element headers as a tolerant reader tells it ("has no transfer syntax in its meta
    // information: Explicit VR Big Endian assumed from its first elements"); empty otherwise.
    virtual std::string AssumedTransferSyntax() const = 0;
};

// The file at `path` as a host data set showing `frame` (from 1), or null with a one-line
// reason in *error (missing or unreadable file, not DICOM, broken data).
std::unique_ptr<HostDataSet> LoadHostDataSet(const std::string& path, std::string* error,
                                             long frame = 1);

} // namespace vuveza::host
