// A DICOM file as the reference host reads it: the DCMTK host data set builder, then an Info
// object initialised with config/default.ini, attached to a display list, fitted to a second
// rectangle and drawn into a DIB.
#include "FuzzComponent.h"
#include "MemoryFile.h"
#include "host/dataset/HostDataSetBuilder.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/oflog/oflog.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vuveza::fuzz::MemoryFile file;
    static const bool quiet = [] {
        OFLog::configure(OFLogger::OFF_LOG_LEVEL);
        return true;
    }();
    (void)quiet;
    if (!file.Write(data, size))
        return 0;
    std::string error;
    const auto dataSet = vuveza::host::LoadHostDataSet(file.Path(), &error);
    if (!dataSet)
        return 0;
    vuveza::test::RecordingDisplayList list;
    {
        vuveza::platform::ComRef<vuveza::fuzz::Info> info(vuveza::fuzz::NewInfo());
        if (!info.get() ||
            !info->Initialize(0, 0, 320, 240, VUVEZA_SOURCE_DIR "/config/default.ini",
                              dataSet->InitializeArgument()))
            return 0;
        if (info->Attach(list.Holder())) {
            info->SetRect(0, 0, 200, 150);
            vuveza::fuzz::DrawAll(list, 200, 150);
            info->Detach();
        }
    }
    return 0;
}
