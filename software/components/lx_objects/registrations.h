#pragma once

// The project model registers its codes before main; a program links the
// registrations in by calling this once (it answers how many there are).
namespace LxObjects {
int registrationCount();
} // namespace LxObjects
