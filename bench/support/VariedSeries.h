// A series of CT data sets that all differ in their texts (patient, study, numbers, dates), so a
// benchmark pays for what a viewer pays when every image is a new one: CT_small.dcm with its
// values rewritten and its pixel data left out, saved once into a scratch folder and read back
// as host data sets.
#pragma once

#include "host/dataset/HostDataSetBuilder.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vuveza::bench {

// The files stay in the folder while the data sets live: DCMTK may read a value from its file
// only when it is first asked for.
class VariedSeries {
public:
    VariedSeries(const char* sample, int count);
    ~VariedSeries() { std::filesystem::remove_all(folder_); }
    VariedSeries(const VariedSeries&) = delete;
    VariedSeries& operator=(const VariedSeries&) = delete;

    std::size_t size() const { return dataSets_.size(); }
    vuveza::host::HostDataSet& operator[](std::size_t i) { return *dataSets_[i]; }

private:
    std::string folder_;
    std::vector<std::unique_ptr<vuveza::host::HostDataSet>> dataSets_;
};

inline VariedSeries::VariedSeries(const char* sample, int count) {
    folder_ = (std::filesystem::temp_directory_path() / "vuveza-series-XXXXXX").string();
    DcmFileFormat file;
    if (mkdtemp(folder_.data()) == nullptr || !file.loadFile(sample).good())
        return;
    DcmDataset& d = *file.getDataset();
    delete d.remove(DCM_PixelData);
    const char* names[] = {"DOE^JOHN", "M\xDCLLER^ANNA", "SMITH^J^Q^DR", "NGUYEN^THI",
                           "OKAFOR^CHI"};
    const char* kernels[] = {"STANDARD", "BONE", "LUNG", "SOFT", "DETAIL"};
    for (int i = 0; i < count; ++i) {
        const auto text = [&](const DcmTagKey& tag, const std::string& value) {
            d.putAndInsertString(tag, value.c_str());
        };
        const std::string n = std::to_string(i);
        text(DCM_PatientName, std::string(names[i % 5]) + n);
        text(DCM_PatientID, "ID" + std::to_string(100000 + 7 * i));
        text(DCM_PatientBirthDate, std::to_string(19300101 + (i % 60) * 10000 + i % 28));
        text(DCM_PatientSex, i % 2 ? "F" : "M");
        text(DCM_PatientAge, std::to_string(20 + i % 70) + "Y");
        text(DCM_InstitutionName, "Hospital " + std::to_string(i % 37));
        text(DCM_StudyDescription, "CT CHEST " + n);
        text(DCM_SeriesDescription, "AXIAL " + std::to_string(i % 9) + " MM");
        text(DCM_StudyDate, std::to_string(20000101 + (i % 25) * 10000 + i % 28));
        text(DCM_StudyTime, std::to_string(100000 + i % 60 * 100 + i % 60));
        text(DCM_AccessionNumber, "A" + std::to_string(9000000 + i));
        text(DCM_SeriesNumber, std::to_string(1 + i % 12));
        text(DCM_InstanceNumber, std::to_string(1 + i));
        text(DCM_SliceThickness, std::to_string(1 + i % 5) + ".25");
        text(DCM_SliceLocation, std::to_string(-300 + i) + ".5");
        text(DCM_KVP, std::to_string(80 + 10 * (i % 6)));
        text(DCM_ConvolutionKernel, kernels[i % 5]);
        const std::string path = folder_ + "/" + n + ".dcm";
        std::string error;
        if (!file.saveFile(path.c_str(), EXS_LittleEndianExplicit).good())
            break;
        if (auto dataSet = vuveza::host::LoadHostDataSet(path, &error))
            dataSets_.push_back(std::move(dataSet));
        else
            std::fprintf(stderr, "VariedSeries: %s\n", error.c_str());
    }
}

} // namespace vuveza::bench
