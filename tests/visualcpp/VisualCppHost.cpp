// A viewer built with Visual C++'s ABI, driving the Windows component as such a viewer does:
// it loads the DLL by path (or creates the object by ProgID after regsvr32), hands over data
// sets made of its own value classes, attaches its own display list, sets the viewer notes,
// draws every entity with the real GDI, calls every note operation through its own
// declarations and frees every entity it owns with its own delete.
//
//   visualcpp-host notes [registered] INI LEFT TOP WIDTH HEIGHT ZOOM WC WW PS VOI DUMP...
//     the data sets the dumps describe (tests/visualcpp/dump_data_set.cpp), one after the
//     other; prints each one's notes as one JSON object, as vuveza-overlay --notes does
//   visualcpp-host classes
//     one value of every value class, a large pooled one, one of a class without a record and
//     two of classes the component does not know, each checked against its expected text
//
// Every check that fails prints a line starting with "FAIL:"; the exit status is 1 then.
#include "HostValues.h"

namespace {

// The class asked of the DLL's factory, and the one the ProgID has to resolve to, so both ways of
// loading end at the same component.
constexpr GUID kInfoClass = {
    0xDEACFD15, 0xD2D8, 0x4170, {0x81, 0xE8, 0xDD, 0x7C, 0x62, 0x61, 0x80, 0xEF}};
constexpr GUID kClassFactory = {
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// The interface asked for at creation. The pointer that comes back is cast straight to
// IVisualDicomInfoEx1, so this identifier and that declaration have to change together.
constexpr GUID kInfoEx1 = {
    0xDBF7F3DD, 0xA803, 0x4586, {0xBF, 0xDE, 0xE4, 0x13, 0xF6, 0xF1, 0xE9, 0x60}};
// COM's in-process server context: the object lives in this process, and calls go directly through
// its function table.
constexpr DWORD kInprocServer = 1;

int failures = 0;

// A failed check is printed and counted, and the run goes on, so one run can report several
// failures. A caller whose next step needs the result has to test it again itself.
void Check(bool ok, const char* what) {
    if (!ok) {
        printf("FAIL: %s\n", what);
        ++failures;
    }
}

// An empty text reads back as none.
bool SameText(const WCHAR* text, const char* ascii) {
    if (text == nullptr)
        return *ascii == '\0';
    // Each byte is widened through unsigned char, so one above 0x7F compares as 0x80 to 0xFF and
    // not as a negative value. A text that is too short stops the loop at its own terminator,
    // which differs from the expected character.
    for (; *ascii != '\0'; ++text, ++ascii)
        if (*text != static_cast<WCHAR>(static_cast<unsigned char>(*ascii)))
            return false;
    // Refuses a text that only starts as expected: "WW: 4000" passes the loop against "WW: 400"
    // and fails here.
    return *text == 0;
}

// Counts UTF-16 units, not characters; a null text has length 0.
unsigned long TextLength(const WCHAR* text) {
    unsigned long length = 0;
    while (text != nullptr && text[length] != 0)
        ++length;
    return length;
}

// ---- JSON, UTF-8.

class Json {
public:
    Json() = default;
    // The destructor frees the buffer, so a copy would free it a second time.
    Json(const Json&) = delete;
    Json& operator=(const Json&) = delete;
    ~Json() { free(text_); }

    // Appends without escaping: meant for punctuation and for text that is already valid JSON.
    void Raw(const char* text) {
        while (*text != '\0')
            Put(*text++);
    }
    void Number(long value) {
        char digits[24];
        sprintf(digits, "%ld", value);
        Raw(digits);
    }
    // Adds quotes but escapes nothing, so the text must hold no quote, backslash or control
    // character. Text from the component goes through String instead.
    void Ascii(const char* text) {
        Put('"');
        Raw(text);
        Put('"');
    }
    // UTF-16 to UTF-8, with quotes, backslashes and control characters escaped.
    void String(const WCHAR* text) {
        Put('"');
        for (; text != nullptr && *text != 0; ++text) {
            unsigned long code = *text;
            // Looking at text[1] stays within the text: *text is not zero, so the next unit is at
            // worst the terminator, which fails the range test.
            if (code >= 0xD800 && code < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000) {
                // Each surrogate carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
                // = 0x1F600; the second unit is then skipped so it is not written again.
                code = 0x10000 + ((code - 0xD800) << 10) + (text[1] - 0xDC00);
                ++text;
            }
            if (code == '"' || code == '\\') {
                Put('\\');
                Put(static_cast<char>(code));
            } else if (code < 0x20) {
                char escape[8];
                sprintf(escape, "\\u%04lx", code);
                Raw(escape);
            } else if (code < 0x80) {
                Put(static_cast<char>(code));
            } else if (code < 0x800) {
                // Two bytes carry 5 + 6 bits: U+00E9 becomes C3 A9.
                Put(static_cast<char>(0xC0 | code >> 6));
                Put(static_cast<char>(0x80 | (code & 0x3F)));
            } else if (code < 0x10000) {
                // Three bytes carry 4 + 6 + 6 bits: U+20AC becomes E2 82 AC.
                Put(static_cast<char>(0xE0 | code >> 12));
                Put(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
                Put(static_cast<char>(0x80 | (code & 0x3F)));
            } else {
                // Four bytes carry 3 + 6 + 6 + 6 bits: U+1F600 becomes F0 9F 98 80.
                Put(static_cast<char>(0xF0 | code >> 18));
                Put(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
                Put(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
                Put(static_cast<char>(0x80 | (code & 0x3F)));
            }
        }
        Put('"');
    }
    // Writes a terminator and then takes it out of the size again, so later output overwrites it
    // and the text can go on growing. The pointer belongs to this object and holds only until the
    // next append or the destructor.
    const char* Text() {
        Put('\0');
        --size_;
        return text_;
    }

private:
    void Put(char c) {
        // The buffer starts at 4096 bytes and doubles when full, so a long text is copied only a
        // few times. On the first call there is no old buffer to copy from.
        if (size_ == capacity_) {
            capacity_ = capacity_ == 0 ? 4096 : capacity_ * 2;
            auto* grown = static_cast<char*>(malloc(capacity_));
            if (text_ != nullptr)
                memcpy(grown, text_, size_);
            free(text_);
            text_ = grown;
        }
        text_[size_++] = c;
    }

    char* text_ = nullptr;
    unsigned size_ = 0;
    unsigned capacity_ = 0;
};

// ---- The host's display list: it owns what it accepts and frees it with its own delete,
// which goes to the entity's destructor slot in the component.

class CountingDisplayList final : public ORN_image::iDISPLAY_LIST {
public:
    CountingDisplayList() = default;
    CountingDisplayList(const CountingDisplayList&) = delete;
    CountingDisplayList& operator=(const CountingDisplayList&) = delete;
    ~CountingDisplayList() {
        while (count_ > 0)
            Free(entities_[--count_]);
    }

    // One call does three jobs: a fresh entity alone is added, a fresh and an old one swap places,
    // and an old one alone is removed. False means that nothing changed: every refusal comes
    // before the first Free, so a refused entity still belongs to the caller.
    bool ReplaceEntity(ORN_image::iDISPLAY_ENTITY* fresh,
                       ORN_image::iDISPLAY_ENTITY* old) override {
        // count_ stands for "not found", since no held entity has that index. Held entries are
        // never null, so a null argument matches none of them.
        int at = count_;
        for (int i = 0; i < count_; ++i) {
            if (entities_[i] == fresh)
                return false; // held already: taking it twice would free it twice
            if (entities_[i] == old)
                at = i;
        }
        // Refuses a call with nothing to do, an old entity that is not held, and an addition to a
        // full list. A replacement is allowed on a full list, as it needs no new slot.
        if ((fresh == nullptr && old == nullptr) || (old != nullptr && at == count_) ||
            (old == nullptr && count_ == kMostEntities))
            return false;
        if (old != nullptr)
            Free(old);
        // A removal fills the gap with the last entity, so the order is not kept: A, B, C without
        // A becomes C, B.
        if (fresh == nullptr)
            entities_[at] = entities_[--count_];
        else if (old != nullptr)
            entities_[at] = fresh;
        else
            entities_[count_++] = fresh;
        if (fresh != nullptr)
            ++accepted;
        return true;
    }

    int Count() const { return count_; }
    ORN_image::iDISPLAY_ENTITY* At(int i) const { return entities_[i]; }

    // Every entity taken raises accepted and every one deleted raises freed. After Detach the two
    // must be equal and the list empty, which shows that none was lost on the way.
    int accepted = 0;
    int freed = 0;

private:
    static constexpr int kMostEntities = 512;

    void Free(ORN_image::iDISPLAY_ENTITY* entity) {
        delete entity;
        ++freed;
    }

    ORN_image::iDISPLAY_ENTITY* entities_[kMostEntities] = {};
    int count_ = 0;
};

// ---- The component, by path or by its registration.

using GetClassObjectFunction = HRESULT(__stdcall*)(const GUID&, const GUID&, void**);
using CanUnloadNowFunction = HRESULT(__stdcall*)();

// Holds the one Info object and, when loaded by path, the DLL its code lives in. A step that fails
// leaves info null, so callers must test it before use. Anything whose destructor runs in the
// component, such as the entities of a display list, has to be gone before this object is.
class Component {
public:
    explicit Component(bool registered) : registered_(registered) {
        if (registered_) {
            // COM has to be running on this thread before the ProgID is looked up or the object
            // created; the destructor makes the matching CoUninitialize call.
            CoInitialize(nullptr);
            GUID clsid;
            Check(CLSIDFromProgID(L"VUVEZA.VisualDICOMInfoObject", &clsid) == 0,
                  "CLSIDFromProgID of the version-independent ProgID");
            Check(memcmp(&clsid, &kInfoClass, sizeof clsid) == 0, "the ProgID names the CLSID");
            void* made = nullptr;
            Check(CoCreateInstance(clsid, nullptr, kInprocServer, kInfoEx1, &made) == 0,
                  "CoCreateInstance");
            info = static_cast<IVisualDicomInfoEx1*>(made);
            return;
        }
        module_ = LoadLibraryA("VisualDicomInfo.dll");
        Check(module_ != nullptr, "LoadLibrary of VisualDicomInfo.dll");
        if (module_ == nullptr)
            return;
        auto getClassObject =
            reinterpret_cast<GetClassObjectFunction>(GetProcAddress(module_, "DllGetClassObject"));
        Check(getClassObject != nullptr, "DllGetClassObject is exported");
        void* factory = nullptr;
        // The tests run left to right, so a missing export is never called. Zero is S_OK, and a
        // null factory behind a success code counts as a failure too.
        if (getClassObject == nullptr || getClassObject(kInfoClass, kClassFactory, &factory) != 0 ||
            factory == nullptr) {
            Check(false, "DllGetClassObject gives the class factory");
            return;
        }
        void* made = nullptr;
        Check(static_cast<IClassFactory*>(factory)->CreateInstance(nullptr, kInfoEx1, &made) == 0,
              "CreateInstance");
        // The factory is needed for this one object only; its reference is given back whether or
        // not CreateInstance succeeded.
        static_cast<IClassFactory*>(factory)->Release();
        info = static_cast<IVisualDicomInfoEx1*>(made);
    }
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    // The order matters: the object is released first, then the DLL is asked whether it can go,
    // and only then is it unloaded. Release runs code inside the DLL, so it cannot come after
    // FreeLibrary. A count other than 0 from Release means that somebody still holds a reference.
    ~Component() {
        if (info != nullptr)
            Check(info->Release() == 0, "the last Release ends the object");
        // Here COM loaded the DLL itself, so module_ is null and there is no handle to free.
        if (registered_) {
            CoUninitialize();
            return;
        }
        if (module_ == nullptr)
            return;
        auto canUnloadNow =
            reinterpret_cast<CanUnloadNowFunction>(GetProcAddress(module_, "DllCanUnloadNow"));
        Check(canUnloadNow != nullptr && canUnloadNow() == 0,
              "DllCanUnloadNow says S_OK once every object and entity is gone");
        FreeLibrary(module_);
    }

    IVisualDicomInfoEx1* info = nullptr;

private:
    bool registered_;
    HMODULE module_ = nullptr;
};

// ---- Drawing: every entity on a 24-bit DIB section of the view's size, with the real GDI.

bool DrawEntities(const CountingDisplayList& list, int width, int height) {
    BITMAPINFO bitmap = {};
    bitmap.header.size = sizeof bitmap.header;
    bitmap.header.width = width;
    bitmap.header.height = -height; // top-down
    bitmap.header.planes = 1;
    bitmap.header.bitCount = 24;
    // Points into the section's own memory, so the pixels have to be counted before DeleteObject
    // takes the section away.
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &bitmap, 0, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    if (section == nullptr || dc == nullptr || bits == nullptr) {
        Check(false, "a DIB section to draw on");
        return false;
    }
    // A new memory DC holds a placeholder bitmap of one pixel, so the section must be selected
    // before anything can be drawn on it. The placeholder goes back in before the clean-up,
    // because a bitmap should not be deleted while a DC holds it.
    HGDIOBJ previous = SelectObject(dc, section);
    const RECT clip = {0, 0, width, height};
    bool drawn = true;
    // DrawClipped stands on the left of the &&, so the remaining entities are still drawn after
    // one has failed.
    for (int i = 0; i < list.Count(); ++i)
        drawn = list.At(i)->DrawClipped(dc, clip, 0) && drawn;
    // Rows of a DIB are padded to a multiple of four bytes: a width of 5 takes 15 bytes of colour
    // and (15 + 3) & ~3 = 16 of storage.
    const unsigned long bytes = static_cast<unsigned long>((width * 3 + 3) & ~3) * height;
    unsigned long lit = 0;
    // Counts bytes that are not zero, not pixels: a white pixel adds three. The test only needs to
    // know that something was drawn on the black surface.
    for (unsigned long i = 0; i < bytes; ++i)
        lit += static_cast<unsigned char*>(bits)[i] != 0 ? 1 : 0;
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(section);
    Check(drawn, "every entity draws");
    Check(lit > 0, "the drawn entities light pixels");
    return drawn && lit > 0;
}

// ---- Every operation of one note, through this host's own declaration of the entities.

void ExerciseNote(ORN_image::iNOTE& note, HFONT font) {
    // The steps build on one another: text and font give the box its size, the alignments are
    // checked against that size, and Clear comes last because it takes the size away. The note
    // keeps none of its earlier text or position.
    note.SetShown(false);
    Check(!note.IsShown(), "SetShown(false), IsShown");
    note.SetShown(true);
    note.SetTransparent(true);
    Check(note.IsTransparent(), "SetTransparent, IsTransparent");
    // The setters return the note itself for chaining; comparing addresses shows that it is the
    // same object and not another one.
    Check(&note.SetBackgroundColor(0x123456) == &note, "SetBackgroundColor returns the note");
    Check(note.GetBackgroundColor() == 0x123456, "GetBackgroundColor");
    Check(note.GetLastErrorText() != nullptr && note.GetLastErrorText()[0] == '\0',
          "GetLastErrorText is empty");
    Check(&note.SetText(L"WW: 400") == &note && SameText(note.GetText(), "WW: 400"),
          "SetText, GetText");
    Check(note.SetFont(font), "SetFont");
    // Read only after both text and font are set. The sizes must be even so that width / 2 and
    // height / 2, which the alignment checks expect, lose nothing in the division.
    const int width = note.GetWidth();
    const int height = note.GetHeight();
    Check(width > 0 && height > 0 && width % 2 == 0 && height % 2 == 0,
          "a measured text's box is positive and even");
    Check(&note.SetOffsetX(40) == &note && note.GetOffsetX() == 40, "SetOffsetX, GetOffsetX");
    Check(&note.SetOffsetY(-30) == &note && note.GetOffsetY() == -30, "SetOffsetY, GetOffsetY");
    // Moves relative to the offsets just set: 40 + 5 = 45 and -30 + 7 = -23.
    Check(&note.MoveBy(5, 7) == &note && note.GetOffsetX() == 45 && note.GetOffsetY() == -23,
          "MoveBy");
    Check(note.AnchorToBounds() && note.GetOffsetX() == width / 2, "AnchorToBounds");
    Check(&note.SetColor(0x00FF00) == &note && note.GetColor() == 0x00FF00, "SetColor, GetColor");
    // With empty bounds an alignment puts one edge at 0 and centres the other coordinate.
    Check(&note.AlignLeft() == &note && note.GetOffsetX() == width / 2 && note.GetOffsetY() == 0,
          "AlignLeft");
    // The offset names the middle of the box: with the right edge at 0 the middle lies half a
    // width to the left, hence the minus sign.
    Check(&note.AlignRight() == &note && note.GetOffsetX() == -width / 2, "AlignRight");
    Check(&note.AlignTop() == &note && note.GetOffsetY() == height / 2 && note.GetOffsetX() == 0,
          "AlignTop");
    Check(&note.AlignBottom() == &note && note.GetOffsetY() == -height / 2, "AlignBottom");
    Check(&note.AlignLeftTop() == &note && note.GetOffsetX() == width / 2 &&
              note.GetOffsetY() == height / 2,
          "AlignLeftTop");
    Check(&note.AlignRightTop() == &note && note.GetOffsetX() == -width / 2 &&
              note.GetOffsetY() == height / 2,
          "AlignRightTop");
    note.Clear();
    Check(SameText(note.GetText(), "") && note.GetWidth() == 0 && note.GetHeight() == 0,
          "Clear empties the text and the box");
}

// ---- A data set from a dump: one line an element, "TAG VR CLASS LENGTH HEX".

unsigned HexValue(char c) {
    // Takes both cases but checks nothing: whatever is neither a digit nor A to F is treated as a
    // lower-case digit. 'b' gives 11.
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c - 'a' + 10;
}

// Picks the element type by its letter and the byte order by E. MakeNumbers wants a count of
// elements, so the byte length is divided by the element's size, which must agree with sizeof(T);
// an incomplete last element is dropped. An unknown letter gives null, which LoadDump reports.
template <template <typename> class E>
ORN_dicom::TanValueBasis* NumbersOfType(char type, const unsigned char* bytes,
                                        unsigned long length) {
    using namespace ORN_dicom;
    switch (type) {
    case 'F':
        return MakeNumbers<short, E>(bytes, length / 2);
    case 'G':
        return MakeNumbers<unsigned short, E>(bytes, length / 2);
    case 'J':
        return MakeNumbers<long, E>(bytes, length / 4);
    case 'K':
        return MakeNumbers<unsigned long, E>(bytes, length / 4);
    case 'M':
        return MakeNumbers<float, E>(bytes, length / 4);
    case 'N':
        return MakeNumbers<double, E>(bytes, length / 8);
    }
    return nullptr;
}

// Unlike NumbersOfType, this passes the length on in bytes, because FillBuffer stores bytes and
// puts them in a pool from kLargeValueLength up.
ORN_dicom::TanValueBasis* ArrayOfType(char type, const unsigned char* bytes, unsigned long length) {
    using namespace ORN_dicom;
    switch (type) {
    case 'D':
        return MakeBuffer<TanCVArray<char, TanLEV>>(bytes, length);
    case 'E':
        return MakeBuffer<TanCVArray<unsigned char, TanLEV>>(bytes, length);
    case 'F':
        return MakeBuffer<TanCVArray<short, TanLEV>>(bytes, length);
    case 'G':
        return MakeBuffer<TanCVArray<unsigned short, TanLEV>>(bytes, length);
    case 'J':
        return MakeBuffer<TanCVArray<long, TanLEV>>(bytes, length);
    case 'K':
        return MakeBuffer<TanCVArray<unsigned long, TanLEV>>(bytes, length);
    }
    return nullptr;
}

// "-" no value, "C" characters, "A<type>" an array, "S<type><L|B>" numbers.
ORN_dicom::TanValueBasis* ValueOfClass(const char* code, const unsigned char* bytes,
                                       unsigned long length) {
    if (code[0] == 'C')
        return MakeBuffer<ORN_dicom::TanCharArray>(bytes, length);
    if (code[0] == 'A')
        return ArrayOfType(code[1], bytes, length);
    // Only 'B' in the third place selects TanBEV; any other character there means TanLEV.
    if (code[0] == 'S')
        return code[2] == 'B' ? NumbersOfType<ORN_dicom::TanBEV>(code[1], bytes, length)
                              : NumbersOfType<ORN_dicom::TanLEV>(code[1], bytes, length);
    return nullptr;
}

// Reads the whole file into memory and then parses it in place, writing a terminator behind each
// class code. The set keeps elements in the order they are added, so the dump's lines must already
// be in ascending tag order.
bool LoadDump(const char* path, HostDataSet& set) {
    void* file = fopen(path, "rb");
    if (file == nullptr) {
        printf("FAIL: cannot open %s\n", path);
        return false;
    }
    unsigned long size = 0;
    unsigned long capacity = 1 << 20;
    // The extra byte leaves room for the terminator that ends the parsing loop, even when the file
    // fills the buffer exactly.
    auto* text = static_cast<char*>(malloc(capacity + 1));
    for (unsigned got; (got = fread(text + size, 1, capacity - size, file)) != 0;) {
        size += got;
        // Grows as soon as the buffer is full. Otherwise the next fread would be asked for 0
        // bytes, return 0 and look like the end of the file.
        if (size == capacity) {
            capacity *= 2;
            auto* grown = static_cast<char*>(malloc(capacity + 1));
            memcpy(grown, text, size);
            free(text);
            text = grown;
        }
    }
    fclose(file);
    text[size] = '\0';
    // One buffer serves every line. A byte takes two hex digits, so no value can be longer than
    // half the file; the extra byte keeps the request above zero for an empty file.
    auto* bytes = static_cast<unsigned char*>(malloc(size / 2 + 1));
    bool ok = true;
    for (char* line = text; *line != '\0';) {
        char* end = line;
        unsigned long tag = 0;
        for (; *end != ' ' && *end != '\0'; ++end)
            tag = tag << 4 | HexValue(*end);
        // Here end is at the space behind the tag: the two letters of the VR follow, then another
        // space, so the class code starts at end + 4.
        const char vr[3] = {end[1], end[2], '\0'};
        char* code = end + 4;
        char* after = code;
        while (*after != ' ')
            ++after;
        *after = '\0';
        // strtol leaves end behind the last digit of the length, and the hex digits start one
        // character further on.
        const unsigned long length = static_cast<unsigned long>(strtol(after + 1, &end, 10));
        char* hex = end + 1;
        for (unsigned long i = 0; i < length; ++i)
            bytes[i] =
                static_cast<unsigned char>(HexValue(hex[2 * i]) << 4 | HexValue(hex[2 * i + 1]));
        ORN_dicom::TanValueBasis* value = ValueOfClass(code, bytes, length);
        // A null value is right for "-" and an error for any other code. The element is added all
        // the same, and parsing goes on so that further unknown classes are reported too.
        if (value == nullptr && code[0] != '-') {
            printf("FAIL: the dump's class %s is not one of the value classes\n", code);
            ok = false;
        }
        // The set takes over the value and deletes it in its destructor.
        set.Add(tag, vr, value);
        line = hex;
        while (*line != '\n' && *line != '\0')
            ++line;
        if (*line == '\n')
            ++line;
    }
    free(bytes);
    free(text);
    return ok;
}

// Copies up to and including the terminator. Each byte becomes the unit of the same number,
// without any code page. The caller frees the result with delete[].
WCHAR* Widened(const char* ascii) {
    const unsigned length = strlen(ascii);
    auto* wide = new WCHAR[length + 1];
    for (unsigned i = 0; i <= length; ++i)
        wide[i] = static_cast<WCHAR>(static_cast<unsigned char>(ascii[i]));
    return wide;
}

// A negative height in a LOGFONT measures the characters and a positive one the whole cell; only
// the size is reported. Without a usable font the answer is 0.
int FontHeight(IVisualDicomInfoEx1& info) {
    LOGFONTA font = {};
    HFONT handle = info.GetFont();
    if (handle == nullptr || GetObjectA(handle, sizeof font, &font) == 0)
        return 0;
    return font.height < 0 ? -font.height : font.height;
}

using NoteText = const WCHAR* (__stdcall IVisualDicomInfoEx::*)(int);
using NoteCount = int (__stdcall IVisualDicomInfoEx::*)();

// Pointers to member functions let one routine serve all four corners. It writes a name and an
// array, with a comma before every note but the first; the commas between corners are the
// caller's.
void Corner(Json& json, const char* name, IVisualDicomInfoEx1& info, NoteCount count,
            NoteText text) {
    json.Ascii(name);
    json.Raw(":[");
    const int notes = (info.*count)();
    for (int i = 0; i < notes; ++i) {
        if (i != 0)
            json.Raw(",");
        json.String((info.*text)(i));
    }
    json.Raw("]");
}

// A window note's number as read back, in full: the configuration chooses the note's digits.
void ReadBack(Json& json, double value) {
    // Fifteen significant digits give a decimal setting back as it was typed: 0.1 prints as 0.1,
    // without the binary remainder that more digits would show.
    char text[64];
    sprintf(text, "%.15g", value);
    json.Ascii(text);
}

// Collects the whole object first and prints it as a single line, so several dumps give one line
// each.
void PrintNotes(IVisualDicomInfoEx1& info) {
    Json json;
    json.Raw("{\"visible\":");
    json.Raw(info.IsVisible() != 0 ? "true" : "false");
    json.Raw(",\"fontHeight\":");
    json.Number(FontHeight(info));
    json.Raw(",\"corners\":{");
    Corner(json, "TLC", info, &IVisualDicomInfoEx::GetCountTLC,
           &IVisualDicomInfoEx::GetNoteTextTLC);
    json.Raw(",");
    Corner(json, "TRC", info, &IVisualDicomInfoEx::GetCountTRC,
           &IVisualDicomInfoEx::GetNoteTextTRC);
    json.Raw(",");
    Corner(json, "BLC", info, &IVisualDicomInfoEx::GetCountBLC,
           &IVisualDicomInfoEx::GetNoteTextBLC);
    json.Raw(",");
    Corner(json, "BRC", info, &IVisualDicomInfoEx::GetCountBRC,
           &IVisualDicomInfoEx::GetNoteTextBRC);
    json.Raw("},\"viewer\":{\"Zoom\":");
    const double zoom = info.GetZoom() * 100;
    char percent[32];
    // The cast cuts towards zero, so half a unit is added away from zero first: 75.6 becomes 76.1
    // and prints 76%, and -75.6 becomes -76.1 and prints -76%.
    sprintf(percent, "%ld%%", static_cast<long>(zoom + (zoom < 0 ? -0.5 : 0.5)));
    json.Ascii(percent);
    json.Raw(",\"PS\":");
    json.String(info.GetPS());
    json.Raw(",\"VOI\":");
    json.String(info.GetVOI());
    json.Raw(",\"WC\":");
    ReadBack(json, info.GetWC());
    json.Raw(",\"WW\":");
    ReadBack(json, info.GetWW());
    json.Raw("}}");
    printf("%s\n", json.Text());
}

// notes [registered] INI LEFT TOP WIDTH HEIGHT ZOOM WC WW PS VOI DUMP...
// One Info object shows every dump in turn, as a viewer's does while its user scrolls: it is
// initialised for each image and attached again, since Initialize detaches the notes it drops.
int ShowNotes(int argc, char** argv) {
    int at = 2;
    const bool registered = argc > at && strcmp(argv[at], "registered") == 0;
    at += registered ? 1 : 0;
    // Ten fixed arguments and at least one dump must follow. Status 2 marks a wrong call, as
    // against 1 for failed checks.
    if (argc < at + 11) {
        printf("FAIL: notes [registered] INI LEFT TOP WIDTH HEIGHT ZOOM WC WW PS VOI DUMP...\n");
        return 2;
    }
    const char* ini = argv[at];
    const int left = static_cast<int>(strtol(argv[at + 1], nullptr, 10));
    const int top = static_cast<int>(strtol(argv[at + 2], nullptr, 10));
    const int width = static_cast<int>(strtol(argv[at + 3], nullptr, 10));
    const int height = static_cast<int>(strtol(argv[at + 4], nullptr, 10));
    const double zoom = strtod(argv[at + 5], nullptr);
    const double center = strtod(argv[at + 6], nullptr);
    const double windowWidth = strtod(argv[at + 7], nullptr);
    WCHAR* presentationState = Widened(argv[at + 8]);
    WCHAR* voi = Widened(argv[at + 9]);
    Component component(registered);
    // Declared after the component and so destroyed before it: entities still in the list are
    // deleted while the DLL that holds their destructors is loaded.
    CountingDisplayList list;
    if (component.info != nullptr) {
        IVisualDicomInfoEx1& info = *component.info;
        for (int dump = at + 10; dump < argc; ++dump) {
            {
                HostDataSet set;
                if (!LoadDump(argv[dump], set))
                    break;
                Check(info.Initialize(left, top, width, height, ini, set.InitializeArgument()) == 1,
                      "Initialize");
            } // the data set goes: the component keeps nothing of it
            // Attach takes the address of a pointer to the interface, so the list needs a variable
            // of exactly that pointer type.
            ORN_image::iDISPLAY_LIST* listPointer = &list;
            Check(info.Attach(&listPointer), "Attach");
            // In the order the reference host sets them.
            info.SetZoom(zoom);
            info.SetPS(presentationState);
            info.SetVOI(voi);
            info.SetWC(center);
            info.SetWW(windowWidth);
            Check(list.Count() > 0, "the display list holds the notes' entities");
            if (info.IsVisible() != 0)
                DrawEntities(list, left * 2 + width, top * 2 + height);
            PrintNotes(info);
        }
        // Detach must hand every entity back through ReplaceEntity while the list still exists;
        // the next check compares the list's counters.
        Check(info.Detach() == 1, "Detach");
        Check(list.Count() == 0 && list.freed == list.accepted,
              "every entity the list accepted was freed by the host's delete");
    }
    delete[] presentationState;
    delete[] voi;
    return failures == 0 ? 0 : 1;
}

// ---- One value of every class the component knows, and some it does not.

struct ClassCase {
    // One row of the table. An expected text of null means that the value is checked separately,
    // and an empty one that the component must show nothing. The value passes to the data set when
    // it is added.
    const char* vr;
    ORN_dicom::TanValueBasis* value;
    const char* expected;
};

// A value class of this host's library that the component has never heard of.
class HostCounter final : public ORN_dicom::TanValueBasis {
public:
    // Reports four bytes but adds no member that holds any, so the component has to recognise that
    // it does not know the class and leave the value alone.
    unsigned long GetLength() const override { return 4; }
};

// The address of the parameter is good enough, because MakeFields copies the bytes before this
// returns.
template <typename T, template <typename> class E> ORN_dicom::TanValueBasis* Values(T a) {
    return MakeNumbers<T, E>(&a, 1);
}
template <typename T, template <typename> class E> ORN_dicom::TanValueBasis* Values(T a, T b) {
    const T both[] = {a, b};
    return MakeNumbers<T, E>(both, 2);
}
// Writes a configuration with one entry for each case, initialises the component with a matching
// data set and compares each note with the expected text. It then attaches a display list and
// tries every operation on one note.
int CheckValueClasses() {
    using namespace ORN_dicom;
    // Stored most significant byte first, as the TanBEV cases read them: 01 02 is 258 and 00 FF is
    // 255. Below, FF FE is -2, 00 00 01 00 is 256, FF FF FF FB is -5, 40 00 00 00 is the float 2,
    // and BF F8 with six zero bytes is the double -1.5. Read in the other order, each would give a
    // different text.
    static const unsigned char bigWords[] = {0x01, 0x02, 0x00, 0xFF};
    static const unsigned char bigShort[] = {0xFF, 0xFE};
    static const unsigned char bigLong[] = {0x00, 0x00, 0x01, 0x00};
    static const unsigned char bigSigned[] = {0xFF, 0xFF, 0xFF, 0xFB, 0x00, 0x00, 0x00, 0x05};
    static const unsigned char bigFloat[] = {0x40, 0x00, 0x00, 0x00};
    static const unsigned char bigDouble[] = {0xBF, 0xF8, 0, 0, 0, 0, 0, 0};
    // 43981 is 0xABCD, so the words are expected as four hex digits each, with a bar between them.
    static const unsigned short words[] = {1, 43981};
    // The expected text has sixteen digits: the negative word is shown with its sign extended to
    // 64 bits.
    static const short minusTwo[] = {-2};
    static const unsigned long deadBeef[] = {0xDEADBEEF};
    static const long ff[] = {255};
    static const double doubles[] = {2.0, 0.5, 1e20};
    char seventy[71];
    char hundred[100];
    memset(hundred, 'A', sizeof hundred);
    // The OB case stores a hundred letters and expects only the first seventy of them.
    memset(seventy, 'A', 70);
    seventy[70] = '\0';
    // A large value: read piece by piece through MapRange and ReleaseView.
    const unsigned long largeLength = 100 * 1024;
    auto* large = static_cast<char*>(malloc(largeLength));
    memset(large, 'x', largeLength);
    // Different marks at the two ends show that both the first and the last piece were read, and
    // in the right order.
    memcpy(large, "BEGIN", 5);
    memcpy(large + largeLength - 3, "END", 3);
    // Kept in a variable of its own so that the pool's counters can be read after Initialize. The
    // pool has copied the bytes, so the source can be freed at once.
    auto* largeValue = MakeBuffer<TanCharArray>(large, largeLength);
    free(large);

    const ClassCase cases[] = {
        {"US", Values<unsigned short, TanLEV>(512, 1), "512\\1"},
        {"US", MakeNumbers<unsigned short, TanBEV>(bigWords, 2), "258\\255"},
        {"SS", Values<short, TanLEV>(-2), "-2"},
        {"SS", MakeNumbers<short, TanBEV>(bigShort, 1), "-2"},
        {"UL", Values<unsigned long, TanLEV>(4294967295ul), "4294967295"},
        {"UL", MakeNumbers<unsigned long, TanBEV>(bigLong, 1), "256"},
        {"SL", Values<long, TanLEV>(-2147483647l - 1), "-2147483648"},
        {"SL", MakeNumbers<long, TanBEV>(bigSigned, 2), "-5\\5"},
        {"FL", Values<float, TanLEV>(0.5f), "0.5"},
        {"FL", MakeNumbers<float, TanBEV>(bigFloat, 1), "2"},
        {"FD", MakeNumbers<double, TanLEV>(doubles, 3), "2\\0.5\\1E20"},
        {"FD", MakeNumbers<double, TanBEV>(bigDouble, 1), "-1.5"},
        {"CS", MakeBuffer<TanCharArray>("CT ", 3), "CT"},
        {"OB", MakeBuffer<TanCVArray<unsigned char, TanLEV>>(hundred, 100), seventy},
        {"UN", MakeBuffer<TanCVArray<char, TanLEV>>("XY", 2), "XY"},
        {"OW", MakeBuffer<TanCVArray<unsigned short, TanLEV>>(words, 4), "0001|ABCD"},
        {"OW", MakeBuffer<TanCVArray<short, TanLEV>>(minusTwo, 2), "FFFFFFFFFFFFFFFE"},
        {"OL", MakeBuffer<TanCVArray<unsigned long, TanLEV>>(deadBeef, 4), "DEADBEEF"},
        {"OL", MakeBuffer<TanCVArray<long, TanLEV>>(ff, 4), "000000FF"},
        {"UT", largeValue, nullptr}, // checked below
        {"CS", MakeUnrecordedCharacters("HIDDEN"), ""},
        {"UN", new HostCounter, ""},
        {"US", MakeFields<TanValueSet<unsigned short, TanLEV>>(words, 2, 2), ""},
        {"UN", MakeBuffer<TanValueBuffer>("RAW", 3), ""},
    };
    constexpr int kCases = sizeof cases / sizeof cases[0];

    // One entry a case, each a note of the top-left corner with nothing but the value.
    char iniPath[300];
    const DWORD folder = GetTempPathA(200, iniPath);
    // The process number keeps runs at the same time from writing to one file. GetTempPath's
    // result ends in a backslash, so the name can follow directly.
    sprintf(iniPath + folder, "vuveza-visualcpp-%lu.ini", GetCurrentProcessId());
    // Binary mode, so the \r\n pairs written below are not changed on the way.
    void* ini = fopen(iniPath, "wb");
    if (ini == nullptr) {
        printf("FAIL: cannot write %s\n", iniPath);
        return 1;
    }
    const char* general = "[General]\r\nMinFontHeight=9\r\nMaxFontHeight=18\r\n";
    fwrite(general, 1, strlen(general), ini);
    for (int i = 0; i < kCases; ++i) {
        char section[80];
        // The tag follows the index: case 0 is [Value00] with 0x00091001 and case 1 is [Value01]
        // with 0x00091002. The loop that fills the data set has to use the same formula.
        sprintf(section, "[Value%02d]\r\nTag=0x%08lX\r\nLocation=\"TLC\"\r\n", i,
                0x00091001ul + static_cast<unsigned long>(i));
        fwrite(section, 1, strlen(section), ini);
    }
    fclose(ini);

    Component component(false);
    if (component.info == nullptr)
        return 1;
    IVisualDicomInfoEx1& info = *component.info;
    {
        HostDataSet set;
        for (int i = 0; i < kCases; ++i)
            set.Add(0x00091001ul + static_cast<unsigned long>(i), cases[i].vr, cases[i].value);
        Check(info.Initialize(0, 0, 1024, 1024, iniPath, set.InitializeArgument()) == 1,
              "Initialize with a value of every class");
        // Has to happen inside this block: the set's destructor deletes the value at its end.
        auto* pool = static_cast<MemoryPool*>(largeValue->pool);
        // With pieces of at most 255 bytes, 102400 bytes need at least 401 views. The view that
        // FillBuffer mapped is counted as well.
        Check(pool->mapped >= static_cast<int>(largeLength / 255),
              "the large value is read piece by piece through MapRange");
        Check(pool->live <= 1, "every view but the last is released through ReleaseView");
    }
    // Cases that must show nothing still count, as a note with an empty text; this also keeps note
    // i and case i together.
    Check(info.GetCountTLC() == kCases, "one note a case");
    for (int i = 0; i < kCases && i < info.GetCountTLC(); ++i) {
        const WCHAR* text = info.GetNoteTextTLC(i);
        if (cases[i].expected != nullptr) {
            if (!SameText(text, cases[i].expected)) {
                Json shown;
                shown.String(text);
                printf("FAIL: case %d (%s) reads %s, not \"%s\"\n", i, cases[i].vr,
                       text != nullptr ? shown.Text() : "nothing", cases[i].expected);
            }
            // Counted by hand because the message above already names the case and both texts.
            failures += SameText(text, cases[i].expected) ? 0 : 1;
            continue;
        }
        const unsigned long length = TextLength(text);
        // The length is tested first, so a null or short text fails before text + length - 3 or
        // text[0] is looked at.
        Check(length == largeLength && SameText(text + length - 3, "END") && text[0] == 'B' &&
                  text[4] == 'N',
              "the large value reads whole");
    }

    CountingDisplayList list;
    ORN_image::iDISPLAY_LIST* listPointer = &list;
    Check(info.Attach(&listPointer), "Attach");
    Check(list.Count() >= 2 * 5, "the viewer notes' entities at least");
    // The cast is not checked at run time: it relies on the last entity in the list being a note.
    if (list.Count() > 0)
        ExerciseNote(*static_cast<ORN_image::iNOTE*>(list.At(list.Count() - 1)), info.GetFont());
    Check(info.Detach() == 1, "Detach");
    Check(list.Count() == 0 && list.freed == list.accepted,
          "every entity the list accepted was freed by the host's delete");
    return failures == 0 ? 0 : 1;
}

} // namespace

// Outside the unnamed namespace and with C linkage, so that mainCRTStartup can link to it. The
// result becomes the exit status of the process.
extern "C" int HostMain(int argc, char** argv) {
    if (argc >= 2 && strcmp(argv[1], "notes") == 0)
        return ShowNotes(argc, argv);
    if (argc >= 2 && strcmp(argv[1], "classes") == 0)
        return CheckValueClasses();
    printf("FAIL: usage: visualcpp-host notes ... | classes\n");
    return 2;
}
