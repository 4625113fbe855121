"""Reads DICOM files with pydicom (a peer implementation written by others) and prints, as JSON,
what the builder and the decoder must agree with: every top-level element's tag, VR, stored
bytes or numbers, and for text VRs the text pydicom decodes under Specific Character Set."""
import json
import sys

import pydicom
from pydicom.valuerep import PersonName

TEXT_VRS = {"AE", "AS", "CS", "DA", "DS", "DT", "IS", "LO", "LT", "PN", "SH", "ST", "TM", "UI",
            "UR", "UT", "UC"}
DECODED_VRS = {"PN", "SH", "LO", "ST", "LT", "UT", "UC"}
INT_VRS = {"US", "SS", "UL", "SL"}
FLOAT_VRS = {"FL", "FD"}


def as_text(value):
    if isinstance(value, (list, tuple)) or type(value).__name__ == "MultiValue":
        return "\\".join(as_text(v) for v in value)
    if isinstance(value, PersonName):
        return str(value)
    return "" if value is None else str(value)


def describe(path):
    ds = pydicom.dcmread(path, force=True)
    raw = {}
    for tag in ds.keys():
        raw[int(tag)] = ds.get_item(tag)
    elements = []
    for tag in ds.keys():
        if tag.is_private:  # pydicom knows vendors' private VRs, DCMTK reads them as UN
            continue
        element = ds[tag]
        vr = element.VR
        item = {"tag": int(tag), "vr": vr}
        if vr in TEXT_VRS:
            stored = raw[int(tag)].value
            if not isinstance(stored, bytes):  # already converted by pydicom (the charset)
                stored = as_text(stored).encode("latin-1", "replace")
            item["bytes"] = stored.hex()
            if vr in DECODED_VRS:
                item["decoded"] = as_text(element.value)
        elif vr in INT_VRS or vr in FLOAT_VRS:
            value = element.value
            values = list(value) if isinstance(value, (list, tuple)) or type(value).__name__ == "MultiValue" else ([] if value is None or value == "" else [value])
            item["numbers"] = [float(v) if vr in FLOAT_VRS else int(v) for v in values]
        elif vr in {"OB", "OW", "UN"}:
            value = element.value
            item["length"] = len(value) if isinstance(value, bytes) else -1
        else:
            continue
        elements.append(item)
    charset = ds.get("SpecificCharacterSet", "")
    if not isinstance(charset, str):
        charset = "\\".join(charset)
    return {"file": path, "charset": charset, "elements": elements}


print(json.dumps([describe(p) for p in sys.argv[1:]]))
