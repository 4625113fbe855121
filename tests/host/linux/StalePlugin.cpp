// A plugin of another build than the tool's (StalePlugin.h), which stands in for the DICOM
// plugin and for the plugins with DCMTK's parts: its tables carry nothing but a head that
// differs from the tool's by VUVEZA_STALE_BY, so the tool must refuse it before it calls into it.
#include "StalePlugin.h"
#include "host/dicom/DcmtkPartPlugin.h"
#include "host/seam/DicomReading.h"

namespace {

using namespace vuveza::host;

template <typename Table> Table StaleTable(std::uint32_t version) {
    Table table{};
    table.head = vuveza::test::Stale(HeadOf<Table>(version), vuveza::test::VUVEZA_STALE_BY);
    return table;
}

const DicomReading kDicomReading = StaleTable<DicomReading>(kDicomReadingVersion);
const DcmtkPartPlugin kDcmtkPart = StaleTable<DcmtkPartPlugin>(kDcmtkPartVersion);

} // namespace

VUVEZA_PLUGIN_EXPORT(VUVEZA_DICOM_READING_ENTRY, kDicomReading)
VUVEZA_PLUGIN_EXPORT(VUVEZA_DCMTK_PART_ENTRY, kDcmtkPart)
