// The Info object's whole method surface as a stateful sequence: each input byte picks a call
// of the three interfaces (and what a host does between them: swapping or refusing its display
// list, drawing it), the following bytes its arguments. Arguments include extreme rectangles
// and heights, NaN and infinite numbers, null, stale and foreign font handles, null texts and
// any note index.
#include "FuzzBytes.h"
#include "FuzzComponent.h"
#include "vuveza/test/TestDataSet.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

namespace {

using vuveza::fuzz::FuzzBytes;
using vuveza::fuzz::Info;
namespace fs = std::filesystem;

// Configuration files a host might pass: the shipped one, a small one with every key, a missing
// one and a folder (which cannot be read).
const std::vector<std::string>& Configurations() {
    // Built on the first call only, so the small file is written once per process and the returned
    // paths keep their storage; the c_str() pointers handed to Initialize stay valid from one
    // input to the next.
    static const std::vector<std::string> paths = [] {
        // The process id in the name keeps fuzzer processes running side by side from writing each
        // other's file.
        const fs::path folder =
            fs::temp_directory_path() / ("vuveza-fuzz-" + std::to_string(getpid()));
        fs::create_directories(folder);
        const fs::path small = folder / "every-key.ini";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before any path is handed out. Every tag named here is also set in the filled data set
        // of DataSet, so these notes have values to find there.
        std::ofstream(small) << "[General]\nMinFontHeight=6\nMaxFontHeight=40\nFontWeight=700\n"
                                "FontName=\"Arial\"\nFontColor=0x00FF00\nSpaceBetweenNotes=1\n"
                                "Description=\"fuzz\"\n"
                                "[Name]\nModality=\"CT\"\nNumberOfTags=2\nTag0=0x00100020\n"
                                "Tag1=0x00100010\nDescriptor=\"Name: \"\nLocation=\"TLC\"\nMPR=1\n"
                                "[Id]\nTag=0x00100020\nLocation=\"TLC\"\nSamePosition=1\n"
                                "[Date]\nTag=0x00080020\nLocation=\"TRC\"\nDefaultValue=\"none\"\n"
                                "[Time]\nTag=0x00080030\nLocation=\"BRC\"\n"
                                "[Right]\nTag=0x00080060\nLocation=\"BLC\"\nMPR=1\n";
        return std::vector<std::string>{VUVEZA_SOURCE_DIR "/config/default.ini", small.string(),
                                        (folder / "missing.ini").string(), folder.string()};
    }();
    return paths;
}

// Both data sets live as long as the process and are shared by all inputs. The initialiser of
// filled runs once, so later calls only choose: 0 gives the filled set, any other number the empty
// one.
vuveza::test::TestDataSet& DataSet(int which) {
    static vuveza::test::TestDataSet full, empty;
    static const bool filled = [] {
        // The empty first value before the backslash means the default character set; the second
        // permits the escape sequences in the patient name below, which switch to two-byte
        // characters and back to ASCII. The trailing blank of the last value pads it to the even
        // length DICOM asks for.
        full.Set(0x00080005, "CS", "\\ISO 2022 IR 87")
            .Set(0x00080020, "DA", "20041017")
            .Set(0x00080030, "TM", "143005.123")
            .Set(0x00080060, "CS", "CT")
            .Set(0x00100010, "PN", "Yamada^Tarou=\x1b$B;3ED\x1b(B^\x1b$BB@O:\x1b(B")
            .Set(0x00100020, "LO", "12345 ");
        return true;
    }();
    (void)filled;
    return which == 0 ? full : empty;
}

// Half of the choice bytes take a boundary value from the table, the rest read a whole number from
// the input. With 12 entries, choice 0x08 gives INT_MAX and 0x0D (13 % 12 = 1) gives 1.
int Integer(FuzzBytes& in) {
    static const int kInteresting[] = {0,   1,       -1,      8,       20,          100,
                                       512, 1 << 16, INT_MAX, INT_MIN, INT_MAX - 1, -512};
    const std::uint8_t choice = in.Byte();
    if (choice < 0x80)
        return kInteresting[choice % std::size(kInteresting)];
    return in.Number<int>();
}

// Works like Integer with 11 entries: choice 7, or 18 (18 % 11 = 7), gives NaN.
double Real(FuzzBytes& in) {
    static const double kInteresting[] = {0,
                                          1,
                                          -1,
                                          0.5,
                                          2,
                                          1e308,
                                          -1e308,
                                          std::numeric_limits<double>::quiet_NaN(),
                                          std::numeric_limits<double>::infinity(),
                                          -std::numeric_limits<double>::infinity(),
                                          std::numeric_limits<double>::denorm_min()};
    const std::uint8_t choice = in.Byte();
    if (choice < 0x80)
        return kInteresting[choice % std::size(kInteresting)];
    return in.Number<double>();
}

// A text argument: null, empty, or UTF-16 units from the input (any unit, unpaired surrogates
// included), terminated.
struct WideText {
    std::u16string text;
    bool null = false;
    // The pointer leads into text, so the WideText must stay alive and unchanged while a callee
    // uses it; callers keep it in a local for that reason.
    const WCHAR* get() const { return null ? nullptr : AsWide(text.c_str()); }
};
// The choice byte decides both nullness and length: 0 is a null text, 40 an empty one that is not
// null (40 % 40 = 0), 41 one unit, and 39 units is the longest.
WideText Text(FuzzBytes& in) {
    WideText result;
    const std::uint8_t choice = in.Byte();
    result.null = choice == 0;
    // Setting the lowest bit keeps a unit from being zero, which would end the text early: 0x0000
    // becomes 0x0001 and 0x3042 becomes 0x3043.
    for (std::size_t count = choice % 40; count > 0 && !in.Empty(); --count)
        result.text += static_cast<char16_t>(in.Number<std::uint16_t>() | 1);
    return result;
}

// Owns the handle and deletes it when the scope ends; whoever deletes it sooner must set it to
// null.
struct Font {
    HFONT handle = nullptr;
    ~Font() {
        if (handle != nullptr)
            DeleteObject(reinterpret_cast<HGDIOBJ>(handle));
    }
};

// The font is deleted when this function returns, so after case 2 every later call on the object
// runs with the caller's handle already gone.
void SetFont(Info& info, FuzzBytes& in) {
    Font font;
    font.handle = CreateFontA(Integer(in), 0, 0, 0, Integer(in), 0, 0, 0, DEFAULT_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              DEFAULT_PITCH, in.Bool() ? "VUVEZA Test Box" : "Arial");
    switch (in.Pick(5)) {
    case 0:
        info.SetFont(nullptr);
        break;
    case 1: {
        // A valid pointer to a null handle, as opposed to the null pointer of case 0.
        HFONT none = nullptr;
        info.SetFont(&none);
        break;
    }
    case 2:
        info.SetFont(&font.handle);
        break;
    case 3: { // a handle deleted before the call
        // The copy keeps the old handle value for the call, while clearing font.handle stops the
        // destructor from deleting it a second time.
        HFONT stale = font.handle;
        DeleteObject(reinterpret_cast<HGDIOBJ>(font.handle));
        font.handle = nullptr;
        info.SetFont(&stale);
        break;
    }
    default: {
        // The handle value comes from the input and not from CreateFontA; going through uintptr_t
        // widens the 32 bits to pointer size.
        HFONT foreign =
            reinterpret_cast<HFONT>(static_cast<std::uintptr_t>(in.Number<std::uint32_t>()));
        info.SetFont(&foreign);
        break;
    }
    }
}

// The index is passed on unchecked, negative or huge, and the results are dropped: the getters
// only have to return.
void ReadCorner(Info& info, int corner, int index) {
    switch (corner) {
    case 0:
        info.IsEmptyTLC(), info.GetCountTLC(), info.GetNoteTextTLC(index), info.GetMPRTLC(index);
        break;
    case 1:
        info.IsEmptyTRC(), info.GetCountTRC(), info.GetNoteTextTRC(index), info.GetMPRTRC(index);
        break;
    case 2:
        info.IsEmptyBRC(), info.GetCountBRC(), info.GetNoteTextBRC(index), info.GetMPRBRC(index);
        break;
    default:
        info.IsEmptyBLC(), info.GetCountBLC(), info.GetNoteTextBLC(index), info.GetMPRBLC(index);
        break;
    }
}

// Reads a returned text to its end, as a host copying it would.
std::size_t Length(const WCHAR* text) {
    // Callers ignore the count. Touching each unit is the point, since a missing terminator sends
    // the loop past the end of the buffer; null counts as zero.
    std::size_t length = 0;
    if (text != nullptr)
        while (text[length] != 0)
            ++length;
    return length;
}

// Nothing is asserted about results, so any order of calls is allowed, such as setters before
// Initialize or Detach without Attach. current is a reference because Attach receives its address:
// changing it later changes what an attached object finds there.
void Run(Info& info, FuzzBytes& in, vuveza::test::RecordingDisplayList (&lists)[2],
         ORN_image::iDISPLAY_LIST*& current) {
    int paints = 0;
    // At most 64 calls, fewer when the input runs out, which bounds the time one input can take.
    for (int calls = 0; calls < 64 && !in.Empty(); ++calls) {
        // The count must cover the numbered cases plus the default: 0 to 24 and 25. Renumbering
        // changes what saved inputs do.
        switch (in.Pick(26)) {
        case 0: {
            // Separate initialisers run from left to right, so the input bytes go to the four
            // numbers in a fixed order; as call arguments their order would be unspecified.
            const int left = Integer(in), top = Integer(in), width = Integer(in),
                      height = Integer(in);
            const auto& paths = Configurations();
            // One choice beyond the four paths, index 4, stands for a null path.
            const std::size_t ini = in.Pick(paths.size() + 1);
            // 0 is the filled data set, 1 the empty one and 2 a null pointer.
            const int data = static_cast<int>(in.Pick(3));
            info.Initialize(left, top, width, height,
                            ini == paths.size() ? nullptr : paths[ini].c_str(),
                            data == 2 ? nullptr : DataSet(data).Get());
            break;
        }
        case 1:
            info.Uninitialize();
            break;
        case 2:
            // strlen needs a terminated text that is not null, so GetStatusText has to return one
            // in every state, initialised or not.
            info.IsInitialized();
            (void)std::strlen(info.GetStatusText());
            break;
        case 3: {
            const std::size_t holder = in.Pick(3);
            // Three holders: the address of current, which may itself hold null by now, the second
            // list's own holder, and a null holder.
            info.Attach(holder == 0 ? &current : holder == 1 ? lists[1].Holder() : nullptr);
            break;
        }
        case 4:
            info.IsAttached();
            break;
        case 5:
            info.Detach();
            break;
        case 6:
            info.SetMinFontHeight(Integer(in));
            info.GetMinFontHeight();
            break;
        case 7:
            info.SetMaxFontHeight(Integer(in));
            info.GetMaxFontHeight();
            break;
        case 8:
            info.SetFontWeight(Integer(in));
            info.GetFontWeight();
            break;
        case 9:
            info.SetVisible(in.Bool());
            info.IsVisible();
            break;
        case 10: {
            LOGFONTA font{};
            // The returned font is only read, not deleted here, unlike the one SetFont creates.
            if (HFONT handle = info.GetFont())
                GetObjectA(reinterpret_cast<HGDIOBJ>(handle), sizeof font, &font);
            break;
        }
        case 11:
            SetFont(info, in);
            break;
        case 12:
            info.GetWidth();
            info.GetHeight();
            break;
        case 13: {
            const int left = Integer(in), top = Integer(in), width = Integer(in),
                      height = Integer(in);
            info.SetRect(left, top, width, height);
            break;
        }
        case 14:
            info.Refresh();
            break;
        case 15:
            info.SetZoom(Real(in));
            info.GetZoom();
            break;
        case 16:
            info.SetWC(Real(in));
            info.GetWC();
            break;
        case 17:
            info.SetWW(Real(in));
            info.GetWW();
            break;
        case 18: {
            const WideText text = Text(in);
            Length(info.SetPS(text.get()));
            Length(info.GetPS());
            break;
        }
        case 19: {
            const WideText text = Text(in);
            Length(info.SetVOI(text.get()));
            Length(info.GetVOI());
            break;
        }
        case 20: {
            const int corner = static_cast<int>(in.Pick(4));
            // Either a small index from 0 to 7, likely to hit a real note, or an extreme one from
            // Integer.
            const int index = in.Bool() ? in.Byte() % 8 : Integer(in);
            ReadCorner(info, corner, index);
            break;
        }
        case 21: {
            const WideText text = Text(in);
            Length(info.SetDescription(text.get()));
            Length(info.GetDescription());
            break;
        }
        case 22:
            // 0 means the list never refuses; 1 to 15 is the call from which it starts to.
            lists[in.Pick(2)].RefuseFrom(in.Byte() % 16);
            break;
        case 23: // a few repaints an input: each may draw notes of the largest font
            // From the fifth paint on, the condition fails before a list is picked, so the call
            // does nothing more than count.
            if (++paints <= 4)
                vuveza::fuzz::DrawAll(lists[in.Pick(2)], 160, 120);
            break;
        case 24: {
            static const IID* const kInterfaces[] = {&IID_IUnknown, &IID_IClassFactory,
                                                     &IID_IVisualDicomInfo, &IID_IVisualDicomInfoEx,
                                                     &IID_IVisualDicomInfoEx1};
            // A copy, because the next step may alter it: a byte of 0xFF flips bits in Data1,
            // which usually yields an interface id the object does not know.
            IID wanted = *in.PickFrom(kInterfaces);
            if (in.Byte() == 0xFF)
                wanted.Data1 ^= in.Number<std::uint32_t>();
            IUnknown* other = nullptr;
            // A successful query adds a reference. Without this Release the count would not reach
            // zero when the ComRef in the entry function lets go, and each such input would leak
            // an object.
            if (info.QueryInterface(wanted, reinterpret_cast<void**>(&other)) == S_OK)
                other->Release();
            break;
        }
        default: { // the host swaps the list its pointer names
            const std::size_t which = in.Pick(3);
            // No call tells the object about the change; it matters when the last Attach was given
            // the address of current.
            current = which == 2 ? nullptr : &lists[which];
            break;
        }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzBytes in(data, size);
    // The lists outlive the object: its notes take their display notes back out as they go.
    vuveza::test::RecordingDisplayList lists[2];
    // Declared before info for the same reason as the lists: locals are destroyed in reverse
    // order, and an attached object may still hold this variable's address.
    ORN_image::iDISPLAY_LIST* current = &lists[0];
    vuveza::platform::ComRef<vuveza::fuzz::Info> info(vuveza::fuzz::NewInfo());
    if (info.get() != nullptr)
        Run(*info.get(), in, lists, current);
    // Run can stop after any call, so the object may be released here while still initialised and
    // attached, which puts its destruction under test too.
    return 0;
}
