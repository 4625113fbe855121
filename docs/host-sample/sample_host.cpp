// A viewer's use of the component, from loading it to drawing its notes, for two images in a
// row, as docs/hosts.md describes it. It builds on Linux against an installed vuveza
// (find_package or pkg-config) and on Windows with mingw-w64; the project's tests build and
// run it on both.
//
//   sample_host [COMPONENT [INI]]
//
// It prints each corner's notes and how many bytes of the bitmap the notes lit, then "every
// step worked" and exit status 0, or a non-zero status at the first step that failed.
#include "platform/component_library.h"
#include "vuveza/HostDataSet.h"
#include "vuveza/VisualDicomInfo.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#ifndef SAMPLE_COMPONENT
#define SAMPLE_COMPONENT ""
#endif
#ifndef SAMPLE_INI
#define SAMPLE_INI ""
#endif

using namespace ORN_dicom;

namespace {

// ---- The data set. A viewer hands over the data set its own DICOM library holds; here the
// few elements of one image are made in memory. The element list must be in ascending tag
// order; the component only reads, and only during Initialize.
class ImageDataSet {
public:
    ImageDataSet() = default;
    ImageDataSet(const ImageDataSet&) = delete;
    ImageDataSet& operator=(const ImageDataSet&) = delete;
    ~ImageDataSet() { set_.elements.Clear(); }

    // Character VRs (CS, DA, TM, PN, LO, DS, IS, ...) hold their bytes as stored.
    void Text(std::uint32_t tag, const char* vr, const char* bytes) {
        Add(tag, vr, std::make_unique<TanCharArray>(bytes, std::strlen(bytes)));
    }
    // US is a TanCVSingle of 16-bit unsigned fields, little-endian for a little-endian file.
    void UnsignedShort(std::uint32_t tag, std::uint16_t value) {
        Add(tag, "US", std::make_unique<TanCVSingle<std::uint16_t, TanLEV>>(&value, 1));
    }
    void* InitializeArgument() { return &set_; }

private:
    struct Element {
        Element(std::uint32_t tag, std::uint16_t vr, std::unique_ptr<TanValueBasis> held)
            : tagObject(tag), vrObject(vr), header{&tagObject, &vrObject},
              value(std::move(held)), slot{value.get()}, element{&header, &slot} {}
        TanDicomTag tagObject;
        TanDicomVR vrObject;
        TanDicomElementHeader header;
        std::unique_ptr<TanValueBasis> value;
        TanDicomValueSlot slot;
        TanDicomElement element;
    };

    void Add(std::uint32_t tag, const char* vr, std::unique_ptr<TanValueBasis> value) {
        elements_.push_back(
            std::make_unique<Element>(tag, TanDicomVR::Code(vr[0], vr[1]), std::move(value)));
        set_.elements.Append(&elements_.back()->element);
    }

    std::vector<std::unique_ptr<Element>> elements_;
    TanDicomDataSet set_;
};

// ---- The display list. The component hands it the notes' entities; from then on they are
// the list's, and it frees each with DeleteEntity when it is taken away or replaced.
class DisplayList final : public ORN_image::iDISPLAY_LIST {
public:
    DisplayList() = default;
    DisplayList(const DisplayList&) = delete;
    DisplayList& operator=(const DisplayList&) = delete;
    ~DisplayList() {
        for (ORN_image::iDISPLAY_ENTITY* entity : entities_)
            ORN_image::DeleteEntity(entity);
    }

    bool ReplaceEntity(ORN_image::iDISPLAY_ENTITY* fresh,
                       ORN_image::iDISPLAY_ENTITY* old) override {
        if (fresh == nullptr && old == nullptr)
            return false;
        auto held = entities_.end();
        for (auto at = entities_.begin(); at != entities_.end(); ++at) {
            if (*at == fresh)
                return false; // already ours: accepting it twice would free it twice
            if (*at == old)
                held = at;
        }
        if (old != nullptr) {
            if (held == entities_.end())
                return false;
            ORN_image::DeleteEntity(old);
            if (fresh != nullptr)
                *held = fresh;
            else
                entities_.erase(held);
            return true;
        }
        entities_.push_back(fresh);
        return true;
    }

    // Draws every entity on a device context, clipped to the view.
    bool Draw(HDC dc, const RECT& view) const {
        bool drawn = true;
        for (ORN_image::iDISPLAY_ENTITY* entity : entities_)
            drawn = entity->DrawClipped(dc, view, 0) && drawn;
        return drawn;
    }
    std::size_t Count() const { return entities_.size(); }

private:
    std::vector<ORN_image::iDISPLAY_ENTITY*> entities_;
};

// ---- Output.
std::string Utf8(const WCHAR* text) {
    std::string out;
    for (; text != nullptr && *text != 0; ++text) {
        const auto unit = static_cast<std::uint32_t>(*text);
        if (unit < 0x80) {
            out += static_cast<char>(unit);
        } else if (unit < 0x800) {
            out += static_cast<char>(0xC0 | unit >> 6);
            out += static_cast<char>(0x80 | (unit & 0x3F));
        } else { // the sample's notes hold no surrogate pairs
            out += static_cast<char>(0xE0 | unit >> 12);
            out += static_cast<char>(0x80 | (unit >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return out;
}

void PrintCorners(ORN_image_com::IVisualDicomInfoEx1& info) {
    using Info = ORN_image_com::IVisualDicomInfoEx;
    const struct {
        const char* name;
        int (STDMETHODCALLTYPE Info::*count)();
        const WCHAR* (STDMETHODCALLTYPE Info::*text)(int);
    } corners[] = {{"TLC", &Info::GetCountTLC, &Info::GetNoteTextTLC},
                   {"TRC", &Info::GetCountTRC, &Info::GetNoteTextTRC},
                   {"BLC", &Info::GetCountBLC, &Info::GetNoteTextBLC},
                   {"BRC", &Info::GetCountBRC, &Info::GetNoteTextBRC}};
    for (const auto& corner : corners)
        for (int i = 0; i < (info.*corner.count)(); ++i)
            std::printf("%s: %s\n", corner.name, Utf8((info.*corner.text)(i)).c_str());
}

// The fitted font height: the height of the font the notes are drawn in.
int FontHeight(ORN_image_com::IVisualDicomInfoEx1& info) {
    LOGFONTA font{};
    HFONT handle = info.GetFont(); // the object keeps owning it
    if (handle == nullptr || GetObjectA(reinterpret_cast<HGDIOBJ>(handle), sizeof font, &font) == 0)
        return 0;
    return font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
}

// Draws the list onto a 24-bit DIB section of the view's size; returns the lit bytes.
long DrawOnBitmap(const DisplayList& list, int width, int height) {
    BITMAPINFO bitmap{};
    bitmap.bmiHeader.biSize = sizeof bitmap.bmiHeader;
    bitmap.bmiHeader.biWidth = width;
    bitmap.bmiHeader.biHeight = -height; // top-down
    bitmap.bmiHeader.biPlanes = 1;
    bitmap.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &bitmap, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    if (section == nullptr || dc == nullptr) {
        if (dc != nullptr)
            DeleteDC(dc);
        if (section != nullptr)
            DeleteObject(reinterpret_cast<HGDIOBJ>(section));
        return -1;
    }
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(section));
    const RECT view{0, 0, width, height};
    long lit = list.Draw(dc, view) ? 0 : -1;
    const auto* pixels = static_cast<const unsigned char*>(bits);
    const long bytes = static_cast<long>((width * 3 + 3) & ~3) * height;
    for (long i = 0; lit >= 0 && i < bytes; ++i)
        lit += pixels[i] != 0 ? 1 : 0;
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(reinterpret_cast<HGDIOBJ>(section));
    return lit;
}

} // namespace

int main(int argc, char** argv) {
    const std::string component = argc > 1 ? argv[1] : SAMPLE_COMPONENT;
    const std::string ini = argc > 2 ? argv[2] : SAMPLE_INI;

    // 1. Load the library by its path and make an Info object through its class factory.
    std::string error;
    auto library = vuveza::platform::ComponentLibrary::Open(component, &error);
    if (!library) {
        std::fprintf(stderr, "sample_host: %s\n", error.c_str());
        return 1;
    }
    IClassFactory* factory = nullptr;
    if (FAILED(library->GetClassObject(CLSID_VisualDicomInfoObject, IID_IClassFactory,
                                       reinterpret_cast<void**>(&factory))))
        return 2;
    ORN_image_com::IVisualDicomInfoEx1* info = nullptr;
    const HRESULT made =
        factory->CreateInstance(nullptr, IID_IVisualDicomInfoEx1, reinterpret_cast<void**>(&info));
    factory->Release();
    if (FAILED(made))
        return 3;

    // 2. For every image: Initialize with the image's rectangle, the configuration and the
    // data set; attach the display list again (Initialize drops the notes it had, and their
    // entities); set the five viewer notes; draw.
    DisplayList list;
    ORN_image::iDISPLAY_LIST* listHolder = &list; // the component reads this at every change
    const char* names[] = {"DOE^JANE", "ROE^RICHARD"};
    int status = 0;
    for (int image = 0; image < 2 && status == 0; ++image) {
        ImageDataSet dataSet;
        dataSet.Text(0x00080005, "CS", "ISO_IR 100");
        dataSet.Text(0x00080020, "DA", "20240117");
        dataSet.Text(0x00080060, "CS", "CT");
        dataSet.Text(0x00100010, "PN", names[image]);
        dataSet.Text(0x00100020, "LO", image == 0 ? "ID-1" : "ID-2");
        dataSet.Text(0x00180050, "DS", "5.0");
        dataSet.UnsignedShort(0x00280010, 512);
        if (!info->Initialize(4, 4, 504, 504, ini.c_str(), dataSet.InitializeArgument())) {
            std::fprintf(stderr, "sample_host: Initialize: %s\n", info->GetStatusText());
            status = 4;
            break;
        }
        if (!info->Attach(&listHolder)) {
            std::fprintf(stderr, "sample_host: Attach: %s\n", info->GetStatusText());
            status = 5;
            break;
        }
        info->SetZoom(1.5); // 1.0 is 100 %
        info->SetWC(40);
        info->SetWW(400);
        std::printf("image %d: %s, font height %d px\n", image + 1,
                    info->IsVisible() ? "visible" : "hidden", FontHeight(*info));
        PrintCorners(*info);
        const long lit = DrawOnBitmap(list, 512, 512);
        std::printf("image %d: %zu entities lit %ld bytes\n", image + 1, list.Count(), lit);
        if (lit <= 0)
            status = 6;
    }

    // 3. Detach before the display list goes: the notes take their entities back out of it.
    info->Detach();
    info->Release();
    if (list.Count() != 0)
        status = 7;
    library->UnloadIfUnused();
    if (status == 0)
        std::printf("every step worked\n");
    return status;
}
