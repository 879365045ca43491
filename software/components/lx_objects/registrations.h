#pragma once

// The project model registers its codes before main; a program links the
// registrations in by calling this once (it answers how many there are).
namespace LxObjects {
int registrationCount();

// Each family keeps its own table in registrations_<family>.cpp; each answers
// how many entries it holds.
namespace Registrations {
int timelines();
int triggers();
int tags();
int spaces();
int project();
int controls();
int pages();
int io_modules();
int yix();
} // namespace Registrations
} // namespace LxObjects
