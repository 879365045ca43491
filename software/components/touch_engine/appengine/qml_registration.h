#pragma once

namespace Touch {

// The enumerations themes read as "Touch.<Enum>.<Name>"; false when the
// registration failed.
bool registerQmlEnumerations();
// The creatable types of the themes' module, in their fixed order; false
// when any one failed, though all are tried.
bool registerQmlTypes();

} // namespace Touch
