/* A third-party host written in C: it loads the component by path, creates an Info object and
 * calls every slot of its method table by index, with its own declarations of the binary
 * contract; then it attaches a display list of its own and calls every slot of the display
 * entities it is handed, freeing each through its destructor slot. It proves slot order,
 * argument order and result widths (BOOL four bytes, bool one byte) independently of the
 * project's C++ headers. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>
/* Caller and callee must agree on who pops the arguments. With __stdcall the callee does, so a
   slot called with the wrong argument list would leave the 32-bit stack shifted. */
#define CALL __stdcall
/* Member functions of the C++ half of the contract: this in ecx, the callee pops. */
#define THISCALL __attribute__((thiscall))
static void* open_library(const char* path) {
    return (void*)LoadLibraryA(path);
}
static void* find_export(void* library, const char* name) {
    return (void*)GetProcAddress((HMODULE)library, name);
}
#else
#include <dlfcn.h>
#define CALL
#define THISCALL
/* RTLD_NOW resolves the library's symbols at load, so a missing one makes this call return NULL
   instead of failing in a later slot call. */
static void* open_library(const char* path) {
    return dlopen(path, RTLD_NOW);
}
static void* find_export(void* library, const char* name) {
    return dlsym(library, name);
}
#endif

typedef int32_t hresult;
/* BOOL is read as four bytes, while the slots that return a C++ bool are declared with uint8_t
   below. A bool result defines only its low byte, so reading it as an int could pick up leftover
   bits. */
typedef int32_t win_bool;
typedef uint16_t wchar16;
/* The binary layout of a GUID: 4 + 2 + 2 + 8 bytes, 16 in all with no padding. */
typedef struct {
    uint32_t d1;
    uint16_t d2, d3;
    uint8_t d4[8];
} guid;

static const guid clsid_info = {
    0xDEACFD15, 0xD2D8, 0x4170, {0x81, 0xE8, 0xDD, 0x7C, 0x62, 0x61, 0x80, 0xEF}};
static const guid iid_unknown = {0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
static const guid iid_class_factory = {1, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
static const guid iid_info = {
    0xC59C1DD6, 0x3F59, 0x4588, {0x9D, 0x1F, 0xD3, 0x92, 0x04, 0x7E, 0x7B, 0x46}};
static const guid iid_info_ex = {
    0x51156B17, 0xBC33, 0x43BD, {0x86, 0x0A, 0x35, 0x09, 0x09, 0x96, 0x50, 0x8F}};
static const guid iid_info_ex1 = {
    0xDBF7F3DD, 0xA803, 0x4586, {0xBF, 0xDE, 0xE4, 0x13, 0xF6, 0xF1, 0xE9, 0x60}};

typedef void* object;
/* A placeholder type for table entries. Each must be cast to the slot's real signature before the
   call, since calling through another function type is undefined in C. */
typedef void (*slot)(void);

/* The object is passed explicitly as the first argument, where C++ would pass this. These types
   are the test's own statement of the contract, so a change to a slot's signature has to be
   repeated here by hand. */
typedef hresult(CALL* get_class_object_fn)(const guid*, const guid*, void**);
typedef hresult(CALL* query_fn)(object, const guid*, void**);
typedef uint32_t(CALL* count_fn)(object);
typedef hresult(CALL* create_fn)(object, object, const guid*, void**);
typedef win_bool(CALL* initialize_fn)(object, int, int, int, int, const char*, void*);
typedef void(CALL* void_fn)(object);
typedef win_bool(CALL* win_bool_fn)(object);
typedef const char*(CALL* text8_fn)(object);
typedef uint8_t(CALL* attach_fn)(object, void**);
typedef uint8_t(CALL* bool_fn)(object);
typedef int(CALL* int_fn)(object);
typedef int(CALL* int_int_fn)(object, int);
typedef win_bool(CALL* set_visible_fn)(object, uint8_t);
typedef void*(CALL* handle_fn)(object);
typedef void*(CALL* set_font_fn)(object, void**);
typedef uint8_t(CALL* set_rect_fn)(object, int, int, int, int);
typedef double(CALL* double_fn)(object);
typedef double(CALL* double_double_fn)(object, double);
typedef const wchar16*(CALL* text16_fn)(object);
typedef const wchar16*(CALL* set_text16_fn)(object, const wchar16*);
typedef const wchar16*(CALL* index_text16_fn)(object, int);

/* The display entities' operations, this first. */
typedef uint8_t(THISCALL* entity_bool_fn)(object);
typedef void(THISCALL* entity_set_bool_fn)(object, uint8_t);
typedef uint32_t(THISCALL* entity_colour_fn)(object);
typedef object(THISCALL* entity_set_colour_fn)(object, uint32_t);
typedef const char*(THISCALL* entity_text8_fn)(object);
typedef void*(THISCALL* entity_destructor_fn)(object, unsigned);
typedef uint8_t(THISCALL* note_set_font_fn)(object, void*);
typedef int(THISCALL* note_int_fn)(object);
typedef object(THISCALL* note_set_int_fn)(object, int);
typedef object(THISCALL* note_move_fn)(object, int, int);
typedef const wchar16*(THISCALL* note_text_fn)(object);
typedef object(THISCALL* note_set_text_fn)(object, const wchar16*);
typedef object(THISCALL* note_self_fn)(object);
typedef void(THISCALL* note_void_fn)(object);
typedef uint8_t(THISCALL* replace_entity_fn)(object, object, object);

/* Raised by check alone; main turns it into the exit code. */
static int failures = 0;

/* The first word of an object points to its method table, and the table is an array of function
   pointers. Nothing checks the index against the table's length. */
static slot slot_of(object o, int index) {
    return (*(slot**)o)[index];
}

/* A failed check is reported and the run goes on, so one run can show several failures. Index -1
   stands for a check that concerns no slot of the Info object. */
static void check(int ok, int index, const char* what) {
    if (!ok) {
        fprintf(stderr, "slot %d: %s\n", index, what);
        ++failures;
    }
}

static const char* status(object o) {
    return ((text8_fn)slot_of(o, 6))(o);
}

/* After a slot that needs the configuration: the neutral result and "not-initialized". */
static void expect_not_initialized(object o, int index, int neutral) {
    /* The slot call under test is written in the caller's argument list, so it has already run
       when the status is read here. Another slot call in between could change the status. */
    check(neutral, index, "result is not the neutral one");
    check(strcmp(status(o), "not-initialized") == 0, index, "status is not \"not-initialized\"");
}

/* A display list of the host's own: 25 slots, of which the component calls only the last,
 * ReplaceEntity. It owns what it accepts and frees each entity through the entity's
 * destructor slot (10) with the flag that frees the object. */
enum { kMostEntities = 64 };
/* The table pointer must stay the first member, because the component finds the methods through
   the first word. The entities in use are 0 to count - 1, and accepted equals freed plus count
   after each successful ReplaceEntity. */
typedef struct {
    const void* const* table;
    object entities[kMostEntities];
    int count;
    int accepted;
    int freed;
} display_list;

/* The entity is gone after the destructor call, so the caller must drop or overwrite its entry in
   the list. */
static void free_entity(display_list* list, object entity) {
    ((entity_destructor_fn)slot_of(entity, 10))(entity, 1);
    ++list->freed;
}

/* The two pointers choose the operation: no old entity adds the fresh one, no fresh entity removes
   the old one, and both together replace old by fresh in place. */
static uint8_t THISCALL replace_entity(object self, object fresh, object old) {
    display_list* list = (display_list*)self;
    /* A position equal to count means that the old entity was not found. */
    int at = list->count;
    for (int i = 0; i < list->count; ++i)
        if (list->entities[i] == old)
            at = i;
    /* Refusals come before any change, so a refused call leaves the list and its counters as they
       were. A full list refuses an addition but still takes a replacement, which needs no room. */
    if ((old != NULL && at == list->count) || (old == NULL && list->count == kMostEntities) ||
        (fresh == NULL && old == NULL))
        return 0;
    if (old != NULL)
        free_entity(list, old);
    /* The last entry fills the gap, so removal does not keep the order. With three entries and the
       first removed, entry 2 moves to 0 and the count drops to 2. */
    if (fresh == NULL)
        list->entities[at] = list->entities[--list->count];
    else if (old != NULL)
        list->entities[at] = fresh;
    else
        list->entities[list->count++] = fresh;
    /* A replacement counts as accepted too, so accepted can exceed the number of entities held at
       once. */
    if (fresh != NULL)
        ++list->accepted;
    return 1;
}

/* The entries not named here are NULL, so a component that called one of them would crash the
   test. */
static const void* const display_list_table[25] = {[24] = (const void*)&replace_entity};

/* 0 to 30 of one entity the list holds: the entity's state, then every text operation. */
static void check_note_slots(object note, void* font) {
    ((entity_set_bool_fn)slot_of(note, 8))(note, 0);
    check(((entity_bool_fn)slot_of(note, 7))(note) == 0, 7, "IsShown after SetShown(false)");
    ((entity_set_bool_fn)slot_of(note, 8))(note, 1);
    ((entity_set_bool_fn)slot_of(note, 6))(note, 1);
    check(((entity_bool_fn)slot_of(note, 5))(note) == 1, 5, "IsTransparent");
    /* The setters declared to return an object must give back the note itself, which the pointer
       comparison proves. */
    check(((entity_set_colour_fn)slot_of(note, 4))(note, 0x123456) == note, 4,
          "SetBackgroundColor returns the note");
    check(((entity_colour_fn)slot_of(note, 3))(note) == 0x123456, 3, "GetBackgroundColor");
    check(strcmp(((entity_text8_fn)slot_of(note, 9))(note), "") == 0, 9, "GetLastErrorText");

    static const wchar16 text[] = {'W', 'W', ':', ' ', '4', '0', '0', 0};
    check(((note_set_text_fn)slot_of(note, 21))(note, text) == note, 21, "SetText");
    const wchar16* back = ((note_text_fn)slot_of(note, 20))(note);
    /* The size takes in the terminating zero, 8 units or 16 bytes, so a longer text with the same
       beginning would fail. */
    check(back != NULL && memcmp(back, text, sizeof text) == 0, 20, "GetText");
    check(((note_set_font_fn)slot_of(note, 11))(note, font) == 1, 11, "SetFont");
    /* Measured once text and font are both set. The offset checks below are worked out from these
       two values, and being even makes their halves exact. */
    const int width = ((note_int_fn)slot_of(note, 12))(note);
    const int height = ((note_int_fn)slot_of(note, 13))(note);
    check(width > 0 && height > 0 && width % 2 == 0 && height % 2 == 0, 12,
          "GetWidth/GetHeight of a measured text are positive and even");
    check(((note_set_int_fn)slot_of(note, 15))(note, 40) == note, 15, "SetOffsetX");
    check(((note_int_fn)slot_of(note, 14))(note) == 40, 14, "GetOffsetX");
    check(((note_set_int_fn)slot_of(note, 17))(note, -30) == note, 17, "SetOffsetY");
    check(((note_int_fn)slot_of(note, 16))(note) == -30, 16, "GetOffsetY");
    check(((note_move_fn)slot_of(note, 18))(note, 5, 7) == note, 18, "MoveBy");
    /* From (40, -30), moving by (5, 7) gives 40 + 5 = 45 and -30 + 7 = -23. The two steps differ,
       so swapped arguments would show. */
    check(((note_int_fn)slot_of(note, 14))(note) == 45 &&
              ((note_int_fn)slot_of(note, 16))(note) == -23,
          18, "MoveBy moves both offsets");
    check(((entity_bool_fn)slot_of(note, 19))(note) == 1, 19, "AnchorToBounds");
    check(((note_int_fn)slot_of(note, 14))(note) == width / 2, 19,
          "AnchorToBounds takes half the width as offset x");
    check(((entity_set_colour_fn)slot_of(note, 23))(note, 0x00FF00) == note, 23, "SetColor");
    check(((entity_colour_fn)slot_of(note, 22))(note) == 0x00FF00, 22, "GetColor");
    /* With empty bounds the alignments put an edge at 0 and centre the other coordinate. */
    const struct {
        /* For a box of 60 by 16, slot 24 must give (30, 0) and slot 29 (-30, 8): the offset is the
           middle of the box, so an edge at 0 puts it half a side away. */
        int index, x, y;
    } alignments[] = {{24, width / 2, 0},          {25, -width / 2, 0},
                      {26, 0, height / 2},         {27, 0, -height / 2},
                      {28, width / 2, height / 2}, {29, -width / 2, height / 2}};
    /* Each alignment starts from the offsets the one before it left, so a slot that added to them
       instead of setting both would fail. */
    for (size_t i = 0; i < sizeof alignments / sizeof alignments[0]; ++i) {
        const int index = alignments[i].index;
        check(((note_self_fn)slot_of(note, index))(note) == note, index,
              "alignment returns the note");
        check(((note_int_fn)slot_of(note, 14))(note) == alignments[i].x &&
                  ((note_int_fn)slot_of(note, 16))(note) == alignments[i].y,
              index, "alignment offsets");
    }
    ((note_void_fn)slot_of(note, 30))(note);
    /* The text is fetched again, since the pointer from before Clear may no longer hold. An empty
       text must still be a valid pointer to a zero, not NULL. */
    back = ((note_text_fn)slot_of(note, 20))(note);
    check(back != NULL && back[0] == 0 && ((note_int_fn)slot_of(note, 12))(note) == 0 &&
              ((note_int_fn)slot_of(note, 13))(note) == 0,
          30, "Clear empties the text and the box");
}

/* Initialises without a configuration file (so with the viewer notes alone), attaches the
 * list, exercises one entity and frees every entity the list was given. */
static void check_display_entities(object o) {
    const object empty_data_set[3] = {NULL, NULL, NULL}; /* an element list with no element */
    /* A name that leads to no file still succeeds, whereas main expects 0 for a null name with a
       null data set. */
    check(((initialize_fn)slot_of(o, 3))(o, 0, 0, 512, 512, "no-such-file.ini",
                                         (void*)empty_data_set) == 1,
          3, "Initialize without a configuration file");
    /* The list lives on this function's stack, so it has to be detached before the function
       returns. */
    display_list list = {display_list_table, {NULL}, 0, 0, 0};
    /* Attach takes the address of a pointer to the list, not the list's own address. */
    void* holder = &list;
    check(((attach_fn)slot_of(o, 7))(o, &holder) == 1, 7, "Attach");
    /* Five notes with two entities each, one for the text and one for its shadow, make ten. */
    check(list.count == 10, 7, "the five viewer notes' text and shadow entities");
    if (list.count > 0)
        check_note_slots(list.entities[list.count - 1], ((handle_fn)slot_of(o, 18))(o));
    /* Detaching hands every entity back; the list frees each as it goes. */
    check(((win_bool_fn)slot_of(o, 9))(o) == 1, 9, "Detach");
    /* An empty list with equal counters means that each accepted entity was freed once. The total
       may exceed ten, because replacements made while attached count as well. */
    check(list.count == 0 && list.freed == list.accepted && list.accepted >= 10, 10,
          "every entity the list accepted freed once, through its destructor slot");
    ((void_fn)slot_of(o, 4))(o);
}

/* The slots are called in index order as far as possible, and the expected reference counts build
   on each other, so an added call that takes a reference must also release it. Only a missing
   library, export, factory or object ends the run early. */
int main(void) {
    void* library = open_library(VUVEZA_COMPONENT_PATH);
    if (library == NULL) {
        fprintf(stderr, "cannot load %s\n", VUVEZA_COMPONENT_PATH);
        return 1;
    }
    get_class_object_fn get_class_object =
        (get_class_object_fn)find_export(library, "DllGetClassObject");
    if (get_class_object == NULL) {
        fprintf(stderr, "DllGetClassObject is not exported\n");
        return 1;
    }

    object factory = NULL;
    /* The pointer starts as NULL, so a call that fails without writing it is caught by the test
       below. */
    check(get_class_object(&clsid_info, &iid_class_factory, &factory) == 0, -1,
          "DllGetClassObject");
    if (factory == NULL)
        return 1;
    object o = NULL;
    /* Slot 3 is CreateInstance, the first after the three of IUnknown. The NULL after the factory
       means that there is no outer object, so no aggregation. */
    check(((create_fn)slot_of(factory, 3))(factory, NULL, &iid_info_ex1, &o) == 0, -1,
          "CreateInstance");
    /* A result of 0 shows that the factory has no other reference left, even with the new object
       alive. The factory must not be used from here on. */
    check(((count_fn)slot_of(factory, 2))(factory) == 0, -1, "factory Release is not the last");
    if (o == NULL)
        return 1;

    /* 0 to 2: IUnknown */
    const guid* iids[] = {&iid_info, &iid_info_ex, &iid_info_ex1};
    for (int i = 0; i < 3; ++i) {
        void* same = NULL;
        /* All three interfaces must give the same pointer, so one numbering of slots serves them
           all. A successful query adds a reference, and the Release after it brings the count back
           to 1. */
        check(((query_fn)slot_of(o, 0))(o, iids[i], &same) == 0 && same == o, 0,
              "custom interface is not the main pointer");
        check(((count_fn)slot_of(o, 2))(o) == 1, 2, "Release count");
    }
    /* The pointer starts non-null to prove that a refused query clears it. 0x80004002 is
       E_NOINTERFACE; the cast is needed because hresult is signed. */
    void* none = o;
    check(((query_fn)slot_of(o, 0))(o, &iid_class_factory, &none) == (hresult)0x80004002 &&
              none == NULL,
          0, "foreign IID");
    check(((count_fn)slot_of(o, 1))(o) == 2, 1, "AddRef count");
    check(((count_fn)slot_of(o, 2))(o) == 1, 2, "Release count");

    /* 3 to 6: the frame */
    check(((initialize_fn)slot_of(o, 3))(o, 0, 0, 512, 512, NULL, NULL) == 0, 3,
          "Initialize without a configuration succeeded");
    ((void_fn)slot_of(o, 4))(o);
    /* Read as four bytes, so a slot that set only the low byte could show up as non-zero here. */
    check(((win_bool_fn)slot_of(o, 5))(o) == 0, 5, "IsInitialized is not a four-byte 0");

    /* 7 to 33: not initialised, each gives its neutral result and "not-initialized" */
    void* holder = NULL;
    expect_not_initialized(o, 7, ((attach_fn)slot_of(o, 7))(o, &holder) == 0);
    /* Only the result is checked for this slot, not the status. */
    check(((bool_fn)slot_of(o, 8))(o) == 0, 8, "IsAttached");
    expect_not_initialized(o, 9, ((win_bool_fn)slot_of(o, 9))(o) == 0);
    /* Slots 10 to 12 take no argument and 13 to 15 take one int, hence the two loops. The 12
       passed in must not come back as the result. */
    for (int index = 10; index <= 12; ++index)
        expect_not_initialized(o, index, ((int_fn)slot_of(o, index))(o) == 0);
    for (int index = 13; index <= 15; ++index)
        expect_not_initialized(o, index, ((int_int_fn)slot_of(o, index))(o, 12) == 0);
    expect_not_initialized(o, 16, ((win_bool_fn)slot_of(o, 16))(o) == 0);
    expect_not_initialized(o, 17, ((set_visible_fn)slot_of(o, 17))(o, 1) == 0);
    expect_not_initialized(o, 18, ((handle_fn)slot_of(o, 18))(o) == NULL);
    expect_not_initialized(o, 19, ((set_font_fn)slot_of(o, 19))(o, &holder) == NULL);
    expect_not_initialized(o, 20, ((int_fn)slot_of(o, 20))(o) == 0);
    expect_not_initialized(o, 21, ((int_fn)slot_of(o, 21))(o) == 0);
    expect_not_initialized(o, 22, ((set_rect_fn)slot_of(o, 22))(o, 0, 0, 64, 64) == 0);
    ((void_fn)slot_of(o, 23))(o);
    /* Slot 23 returns nothing, so a constant 1 stands in for the result check and only the status
       is tested. */
    expect_not_initialized(o, 23, 1);
    /* Getter and setter alternate: 24 reads and 25 sets, and so on to 28 and 29. The setter is
       given 1.5 and must still answer 0.0. */
    for (int index = 24; index <= 29; index += 2) {
        expect_not_initialized(o, index, ((double_fn)slot_of(o, index))(o) == 0.0);
        expect_not_initialized(o, index + 1,
                               ((double_double_fn)slot_of(o, index + 1))(o, 1.5) == 0.0);
    }
    static const wchar16 text[] = {'A', 0};
    for (int index = 30; index <= 33; index += 2) {
        expect_not_initialized(o, index, ((text16_fn)slot_of(o, index))(o) == NULL);
        expect_not_initialized(o, index + 1,
                               ((set_text16_fn)slot_of(o, index + 1))(o, text) == NULL);
    }

    /* 34 to 45: corners (TLC, TRC, BRC, BLC); empty and count keep the status */
    for (int index = 34; index <= 43; index += 3) {
        check(((win_bool_fn)slot_of(o, index))(o) == 1, index, "IsEmpty is not a four-byte 1");
        check(((int_fn)slot_of(o, index + 1))(o) == 0, index + 1, "GetCount");
        expect_not_initialized(o, index + 2,
                               ((index_text16_fn)slot_of(o, index + 2))(o, 0) == NULL);
    }
    expect_not_initialized(o, 46, ((text16_fn)slot_of(o, 46))(o) == NULL);
    expect_not_initialized(o, 47, ((set_text16_fn)slot_of(o, 47))(o, text) == NULL);

    /* 48 to 51: MPR flags */
    for (int index = 48; index <= 51; ++index)
        expect_not_initialized(o, index, ((int_int_fn)slot_of(o, index))(o, 0) == 0);

    /* This initialises the object, so the checks that expect "not-initialized" have to come before
       it. */
    check_display_entities(o);

    /* 52 to 54: the non-delegating unknown, also reachable through the main table */
    void* inner = NULL;
    /* This must give a pointer other than the main one. It also adds a reference, so the count
       goes from 1 to 2. */
    check(((query_fn)slot_of(o, 52))(o, &iid_unknown, &inner) == 0 && inner != NULL && inner != o,
          52, "NondelegatingQueryInterface(IID_IUnknown)");
    /* From 2 the count goes to 3 and back to 2, and the Release through the inner pointer then
       gives 1. Both pointers therefore share one count. */
    check(((count_fn)slot_of(o, 53))(o) == 3, 53, "NondelegatingAddRef count");
    check(((count_fn)slot_of(o, 54))(o) == 2, 54, "NondelegatingRelease count");
    check(((count_fn)slot_of(inner, 2))(inner) == 1, 54, "inner Release count");

    /* The main pointer's reference is the last one, so neither pointer may be used after this. */
    check(((count_fn)slot_of(o, 2))(o) == 0, 2, "last Release");

    /* Looked up and called only after the last release: 0 is S_OK, which says that no object keeps
       the library loaded, so a leaked reference would show here. */
    hresult(CALL * can_unload)(void) =
        (hresult(CALL*)(void))find_export(library, "DllCanUnloadNow");
    check(can_unload != NULL && can_unload() == 0, -1, "DllCanUnloadNow after the last release");

    /* The whole run counts as one test, so it prints 1 passed or 1 failed however many checks
       failed. The single failures have gone to stderr. */
    printf("%d passed, %d failed\n", failures == 0 ? 1 : 0, failures == 0 ? 0 : 1);
    return failures == 0 ? 0 : 1;
}
