// The one table of GDI objects. Handles carry their slot's generation, so a stale or foreign
// handle is told apart from a live one by arithmetic alone.
#include "gdi_objects.h"

#include <cstring>
#include <vector>

namespace vuveza::gdi {
namespace {

// Objects are owned by a vector of slots, and a handle is the packed address of one slot at one
// generation. Add fills a slot and builds the handle, Find unpacks and checks it, and Remove
// empties the slot and moves its generation on, so that copies of the old handle stop matching.
// The functions after the class forward to one shared table without locking, so the caller holds
// Lock() across the call and for as long as it uses a returned pointer.
static_assert(sizeof(std::uintptr_t) == 8, "the handle layout needs 64-bit pointers");

// tag (8 bits) | kind (4) | generation (24) | index (20)
constexpr std::uintptr_t kTag = 0x5Au;
// Twenty bits count to 1,048,575, well above kMaxObjects, so an index cannot spill into the
// generation.
constexpr int kIndexBits = 20;
constexpr int kGenerationBits = 24;
constexpr int kKindShift = kIndexBits + kGenerationBits;
constexpr int kTagShift = kKindShift + 4;
constexpr std::uintptr_t kIndexMask = (std::uintptr_t{1} << kIndexBits) - 1;
constexpr std::uintptr_t kGenerationMask = (std::uintptr_t{1} << kGenerationBits) - 1;
// GDI's default per-process quota is 10 000 objects; a leak runs into the limit, not the memory.
constexpr std::size_t kMaxObjects = 65536;

struct Slot {
    std::uint32_t generation = 1;
    Kind kind = Kind::None;
    bool stock = false;
    std::unique_ptr<Object> object;
};

struct Decoded {
    std::uint32_t index;
    std::uint32_t generation;
    Kind kind;
};

class HandleTable {
public:
    // The stock objects go in first, so they take slots 0 and 1.
    HandleTable() {
        LOGFONTA logfont{};
        logfont.lfWeight = FW_NORMAL;
        auto font = std::make_unique<FontObject>();
        font->logfont = logfont;
        stockFont = Add(Kind::Font, std::move(font), true);

        auto bitmap = std::make_unique<BitmapObject>();
        bitmap->width = 1;
        bitmap->height = 1;
        bitmap->stride = 4;
        bitmap->bits = std::make_unique<std::uint8_t[]>(4);
        stockBitmap = Add(Kind::Bitmap, std::move(bitmap), true);
    }

    HGDIOBJ Add(Kind kind, std::unique_ptr<Object> object, bool stock = false) {
        std::uint32_t index;
        if (!freeSlots.empty()) {
            index = freeSlots.back();
            freeSlots.pop_back();
        } else {
            // The limit is tested only when no freed slot is left, and it counts the stock objects
            // too. On failure the object is destroyed with the parameter that owns it.
            if (slots.size() >= kMaxObjects)
                return nullptr;
            index = static_cast<std::uint32_t>(slots.size());
            slots.emplace_back();
        }
        // Taken only after emplace_back, which may move the slots. The objects sit behind their
        // own pointers and do not move.
        Slot& slot = slots[index];
        slot.kind = kind;
        slot.stock = stock;
        slot.object = std::move(object);
        // The first font, kind 1 at index 0 and generation 1, becomes 0x005A100000100000.
        const std::uintptr_t bits = (kTag << kTagShift) |
                                    (static_cast<std::uintptr_t>(kind) << kKindShift) |
                                    (std::uintptr_t{slot.generation} << kIndexBits) | index;
        return reinterpret_cast<HGDIOBJ>(bits);
    }

    Slot* Find(HGDIOBJ handle) {
        const auto bits = reinterpret_cast<std::uintptr_t>(handle);
        // The shift keeps all 16 upper bits, so a null handle fails here, as does a value with
        // anything above the tag.
        if ((bits >> kTagShift) != kTag)
            return nullptr;
        const auto index = static_cast<std::uint32_t>(bits & kIndexMask);
        const auto generation = static_cast<std::uint32_t>((bits >> kIndexBits) & kGenerationMask);
        const auto kind = static_cast<Kind>((bits >> kKindShift) & 0xF);
        // An index from a foreign value can be anything up to the mask, so it is checked before it
        // is used.
        if (index >= slots.size())
            return nullptr;
        Slot& slot = slots[index];
        if (slot.object == nullptr || slot.generation != generation || slot.kind != kind)
            return nullptr;
        return &slot;
    }

    void Remove(HGDIOBJ handle) {
        Slot* slot = Find(handle);
        if (slot == nullptr || slot->stock)
            return;
        slot->object.reset();
        slot->kind = Kind::None;
        // Generations run from 1 to 0xFFFFFF; the step after that gives 0, which is replaced by 1.
        slot->generation = (slot->generation + 1) & kGenerationMask;
        if (slot->generation == 0)
            slot->generation = 1;
        freeSlots.push_back(static_cast<std::uint32_t>(slot - slots.data()));
    }

    // The handles stay valid: SelectedFont realises each font again when it is next used. Freed
    // slots have Kind::None, so the cast meets only live fonts.
    void ForgetRealisedFonts() {
        for (Slot& slot : slots) {
            if (slot.kind == Kind::Font)
                static_cast<FontObject*>(slot.object.get())->realised.reset();
        }
    }

    HGDIOBJ stockFont = nullptr;
    HGDIOBJ stockBitmap = nullptr;

private:
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
};

std::mutex tableMutex;

// Never destroyed, like every table of the platform layer: a host may release an Info object,
// and so delete its fonts, from a static destructor that runs after ours would.
HandleTable& Table() {
    static auto* table = new HandleTable;
    return *table;
}

} // namespace

// The caller must keep the result in a named variable, since a discarded one unlocks at once. The
// mutex is not recursive, so a thread that holds it must not call this again.
std::unique_lock<std::mutex> Lock() {
    return std::unique_lock<std::mutex>(tableMutex);
}

HGDIOBJ Insert(Kind kind, std::unique_ptr<Object> object) {
    return Table().Add(kind, std::move(object));
}

Kind KindOf(HGDIOBJ handle) {
    const Slot* slot = Table().Find(handle);
    return slot == nullptr ? Kind::None : slot->kind;
}

// The match on kind is what makes the static_cast in each Lookup<T> valid.
Object* LookupAny(HGDIOBJ handle, Kind kind) {
    Slot* slot = Table().Find(handle);
    return slot != nullptr && slot->kind == kind ? slot->object.get() : nullptr;
}

bool IsStock(HGDIOBJ handle) {
    const Slot* slot = Table().Find(handle);
    return slot != nullptr && slot->stock;
}

void Erase(HGDIOBJ handle) {
    Table().Remove(handle);
}

HGDIOBJ StockFont() {
    return Table().stockFont;
}

HGDIOBJ StockBitmap() {
    return Table().stockBitmap;
}

void ForgetRealisedFontsOfHandles() {
    Table().ForgetRealisedFonts();
}

// The stock font cannot be erased, so the second lookup finds it. The result belongs to the
// FontObject and may be null when realising fails; nothing is stored then, so the next call tries
// again.
TextFont* SelectedFont(DcObject& dc) {
    FontObject* font = Lookup<FontObject>(dc.font);
    if (font == nullptr)
        font = Lookup<FontObject>(StockFont());
    if (font->realised == nullptr)
        font->realised = RealiseFont(font->logfont);
    return font->realised.get();
}

} // namespace vuveza::gdi
