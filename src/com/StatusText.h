// The Info object's status texts: the last failure of a method, or empty after a success.
#pragma once

namespace vuveza::com {

// Keeps each status and its text in one list that is expanded twice, into the enumerators of
// Status and into the cases of StatusMessage, so the two cannot drift apart. A new status is one
// more X line; each line but the last needs its trailing backslash.
#define VUVEZA_STATUS_TEXTS(X)                                                                     \
    X(None, "")                                                                                    \
    X(NotInitialized, "not-initialized")                                                           \
    X(InitializationError, "initialization-error")                                                 \
    X(CannotBeAttached, "cannot-be-attached")                                                      \
    X(CannotBeChanged, "cannot-be-changed")                                                        \
    X(OutOfRange, "out-of-range")

enum class Status {
#define VUVEZA_STATUS_ENUM(name, text) name,
    VUVEZA_STATUS_TEXTS(VUVEZA_STATUS_ENUM)
#undef VUVEZA_STATUS_ENUM
};

constexpr const char* StatusMessage(Status status) {
    switch (status) {
#define VUVEZA_STATUS_CASE(name, text)                                                             \
    case Status::name:                                                                             \
        return text;
        VUVEZA_STATUS_TEXTS(VUVEZA_STATUS_CASE)
#undef VUVEZA_STATUS_CASE
    }
    // Reached only by a value cast to Status that no enumerator has; it then reads like a success.
    return "";
}

} // namespace vuveza::com
