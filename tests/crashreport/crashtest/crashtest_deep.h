#pragma once

namespace CrashTest {

// A document of 1,000 nested brackets read by a recursive-descent reader (two functions calling each other, about
// a thousand frames deep) whose depth guard throws at a nesting of 500; nobody catches the exception.
void DeepThrow();

// A small pool of std::threads fed from a queue; one task reads 2,000,000 nested brackets with a recursive function
// and overflows its worker's stack. The other workers wait for tasks.
void PoolOverflow();

} // namespace CrashTest
