// The one seam between the component and the platform. On Windows it is the system's own
// headers; on Linux it is our stand-in, declared from what the component and its hosts use.
#pragma once

#if defined(_WIN32)
#include <objbase.h>
#include <olectl.h>
#include <unknwn.h>
#include <windows.h>
#else
#include "linux/com.h"
#include "linux/gdi.h"
#include "linux/nls.h"
#include "linux/registry.h"
#endif

#include "portable.h"
