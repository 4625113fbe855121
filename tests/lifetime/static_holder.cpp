// The Info object is kept in a static of the host, made before main and released by its
// destructor when the process exits, after main has returned.
#include "LifetimeHost.h"

namespace {

using namespace vuveza::test;

struct InfoHolder {
    Info* info = nullptr;
    ~InfoHolder() {
        if (info != nullptr)
            info->Release();
    }
};

// Destroyed in the reverse order: the object first, then the list its notes were in, then the
// library (which closes once nothing of it is alive).
std::unique_ptr<vuveza::platform::ComponentLibrary> library;
TestDataSet data;
RecordingDisplayList list;
InfoHolder holder;

} // namespace

int main() {
    library = OpenComponent();
    if (!library)
        return 1;
    holder.info = MakeUsedInfo(*library, data, list);
    return holder.info != nullptr ? 0 : 1;
}
