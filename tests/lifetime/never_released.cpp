// The Info object is never released: the host exits with it alive, attached to a display list
// that is itself never destroyed, as a viewer that ends with exit() leaves them.
#include "LifetimeHost.h"

#include <cstdlib>

namespace {

using namespace vuveza::test;

// Reachable to the end, so a leak check does not count them: leaving them is the point.
vuveza::platform::ComponentLibrary* library = nullptr;
TestDataSet* data = nullptr;
RecordingDisplayList* list = nullptr;
Info* info = nullptr;

} // namespace

int main() {
    library = OpenComponent().release();
    if (library == nullptr)
        return 1;
    data = new TestDataSet;
    list = new RecordingDisplayList;
    info = MakeUsedInfo(*library, *data, *list);
    std::exit(info != nullptr ? 0 : 1);
}
