"""Writes one DICOM file for each modality that no installed package ships a file of.

No Debian package carries a DX, MG, PT, XA, RF, SM, RTIMAGE, PX, IO, ES, OP or SC image, so
the end-to-end test of config/default.ini makes them: the patient, study and pixels of
pydicom's CT_small.dcm, its CT technique removed, and the attributes each modality's equipment
writes, spelled as such equipment spells them (DS values with their trailing zeros, IS as text).

usage: make_modality_files.py CT_SMALL OUTPUT_DIR
"""

import copy
import os
import sys

import pydicom
from pydicom.uid import generate_uid

# SOP class, then (keyword, value) pairs, per modality. CT, MR and US have real files too; these
# add what those lack (CTDIvol, TI and b-value, transducer and safety indices).
MODALITIES = {
    "CT": ("1.2.840.10008.5.1.4.1.1.2", [
        ("KVP", "120"), ("Exposure", "212"), ("CTDIvol", 12.3456), ("ContrastBolusAgent", ""),
        ("ConvolutionKernel", "B30f"), ("GantryDetectorTilt", "-12.5"),
        ("SliceThickness", "0.625000"), ("SliceLocation", "-0.04"),
    ]),
    "MR": ("1.2.840.10008.5.1.4.1.1.4", [
        ("SequenceName", "*tir2d1_15"), ("ScanningSequence", "IR"),
        ("RepetitionTime", "9000"), ("EchoTime", "81"), ("InversionTime", "2500"),
        ("EchoTrainLength", "15"), ("FlipAngle", "150"), ("MagneticFieldStrength", "1.5"),
        ("DiffusionBValue", 1000.0), ("SliceThickness", "5"), ("SliceLocation", "12.5"),
    ]),
    "US": ("1.2.840.10008.5.1.4.1.1.6.1", [
        ("TransducerData", "C5-1"), ("MechanicalIndex", "1.1"),
        ("SoftTissueThermalIndex", "0.4"), ("FrameTime", "33.3333"),
    ]),
    "DX": ("1.2.840.10008.5.1.4.1.1.1.1", [
        ("BodyPartExamined", "CHEST"), ("ViewPosition", "PA"), ("ImageLaterality", "U"),
        ("KVP", "125.0"), ("Exposure", "2"), ("ExposureInuAs", "1620"),
        ("ExposureIndex", "312.5"), ("DeviationIndex", "-0.43"),
        ("DistanceSourceToDetector", "1800.0000"),
    ]),
    "MG": ("1.2.840.10008.5.1.4.1.1.1.2", [
        ("ImageLaterality", "L"), ("ViewPosition", "CC"), ("KVP", "28"), ("Exposure", "63"),
        ("AnodeTargetMaterial", "MOLYBDENUM"), ("FilterMaterial", "RHODIUM"),
        ("BodyPartThickness", "47"), ("CompressionForce", "118.1"), ("OrganDose", "0.1195"),
    ]),
    "PT": ("1.2.840.10008.5.1.4.1.1.128", [
        ("Units", "BQML"), ("DecayCorrection", "START"), ("ImageIndex", 12),
        ("NumberOfSlices", 47), ("ActualFrameDuration", "180000"),
        ("SliceThickness", "3.27000"),
    ]),
    "XA": ("1.2.840.10008.5.1.4.1.1.12.1", [
        ("KVP", "78.0"), ("XRayTubeCurrent", "620"), ("PositionerPrimaryAngle", "-29.9"),
        ("PositionerSecondaryAngle", "20.1"), ("DistanceSourceToDetector", "1041.5"),
        ("CineRate", "15"), ("NumberOfFrames", "3"),
    ]),
    "RF": ("1.2.840.10008.5.1.4.1.1.12.2", [
        ("KVP", "72"), ("XRayTubeCurrent", "2"), ("PositionerPrimaryAngle", "0"),
        ("PositionerSecondaryAngle", "0"), ("NumberOfFrames", "2"),
    ]),
    "SC": ("1.2.840.10008.5.1.4.1.1.7", [
        ("ConversionType", "WSD"),
        ("SecondaryCaptureDeviceManufacturerModelName", "Capture Station 2"),
    ]),
    "SM": ("1.2.840.10008.5.1.4.1.1.77.1.6", [
        ("ContainerIdentifier", "S12-3456 A1"), ("TotalPixelMatrixColumns", 98304),
        ("TotalPixelMatrixRows", 65536),
    ]),
    "RTIMAGE": ("1.2.840.10008.5.1.4.1.1.481.1", [
        ("RTImageLabel", "PA 0"), ("RadiationMachineName", "TrueBeam1"),
        ("GantryAngle", "0.0"), ("RTImageSID", "1500.0"),
    ]),
    "PX": ("1.2.840.10008.5.1.4.1.1.1.3", [
        ("KVP", "66"), ("XRayTubeCurrent", "8"), ("ExposureTime", "14100"),
        ("ManufacturerModelName", "OP 3D Pro"),
    ]),
    "IO": ("1.2.840.10008.5.1.4.1.1.1.3", [
        ("ImageLaterality", "R"), ("KVP", "60"), ("XRayTubeCurrent", "7"),
        ("ExposureTime", "125"), ("ManufacturerModelName", "Focus"),
    ]),
    "ES": ("1.2.840.10008.5.1.4.1.1.77.1.1", [
        ("ManufacturerModelName", "CV-190"),
    ]),
    "OP": ("1.2.840.10008.5.1.4.1.1.77.1.5.1", [
        ("ImageLaterality", "R"), ("HorizontalFieldOfView", 45.0),
        ("ManufacturerModelName", "CR-2 AF"),
    ]),
}

# CT_small's acquisition and CT image attributes, which none of the others has.
CT_ONLY = ["KVP", "DataCollectionDiameter", "ReconstructionDiameter", "DistanceSourceToDetector",
           "DistanceSourceToPatient", "GantryDetectorTilt", "TableHeight", "RotationDirection",
           "ExposureTime", "XRayTubeCurrent", "Exposure", "FilterType", "GeneratorPower",
           "FocalSpots", "ConvolutionKernel", "SliceThickness", "SliceLocation", "ScanOptions",
           "ContrastBolusAgent", "ContrastBolusRoute", "SpacingBetweenSlices", "RescaleIntercept",
           "RescaleSlope", "RescaleType", "ImageType", "ManufacturerModelName"]


def main():
    base = pydicom.dcmread(sys.argv[1])
    out = sys.argv[2]
    os.makedirs(out, exist_ok=True)
    for keyword in CT_ONLY:
        if keyword in base:
            delattr(base, keyword)
    for modality, (sop_class, attributes) in MODALITIES.items():
        ds = copy.deepcopy(base)
        ds.Modality = modality
        ds.SOPClassUID = ds.file_meta.MediaStorageSOPClassUID = sop_class
        ds.SOPInstanceUID = ds.file_meta.MediaStorageSOPInstanceUID = generate_uid()
        for keyword, value in attributes:
            setattr(ds, keyword, value)
        if "NumberOfFrames" in ds:
            ds.PixelData = ds.PixelData * int(ds.NumberOfFrames)
        ds.save_as(os.path.join(out, modality + ".dcm"), write_like_original=False)


if __name__ == "__main__":
    main()
